/// Hands folder summaries to the data facade, which requests a refresh on every relevant change.
import { folderSummaries } from '../../data/ports/assistantServices'
import { deleteFolderSummaries, queueFolderSummary } from './folderSummaries'

export function connectFolderSummaries(): () => void {
  return folderSummaries.provide({ queueFolderSummary, deleteFolderSummaries })
}
