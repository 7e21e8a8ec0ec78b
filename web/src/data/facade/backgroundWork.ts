/// The facade's best-effort notices to background work: a failure there never fails a change.
import { folderSummaries } from '../ports/assistantServices'
import { shareSync } from '../ports/shareSync'

/// Queues a refresh of the folder's summary; errors are ignored.
export async function queueSummary(folderId: number | null | undefined): Promise<void> {
  if (folderId === null || folderId === undefined) return
  try {
    await folderSummaries.current.queueFolderSummary(folderId)
  } catch {
    // Summaries are refreshed again at the folder's next change.
  }
}

/// Tells the share queue that a note's content changed; errors are ignored.
export function tellShareQueue(uid: string, title: string, content: string): void {
  try {
    shareSync.current.noteContentChanged(uid, title, content)
  } catch {
    // The share queue retries on its own schedule.
  }
}

/// Stops re-sharing a deleted note; errors are ignored.
export function cancelReshare(uid: string): void {
  try {
    shareSync.current.cancelShareSync(uid)
  } catch {
    // Nothing is left to share.
  }
}
