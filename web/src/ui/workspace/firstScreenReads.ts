/// The desktop workspace's first screen: the folder list and the home screen's lists.
import { getDb } from '../../data/db'
import { HOME_LIST_READS } from '../home/useHomeLists'
import { FOLDER_LIST_READ } from './useWorkspaceData'

/// Sends the first screen's reads beside the start-up chain; the views take the answers when they
/// mount, unless the page has written to the database meanwhile. Opening the database writes its
/// settings, so the reads wait for it.
export function startFirstScreenReads(): void {
  getDb().then(
    () => {
      for (const read of [FOLDER_LIST_READ, HOME_LIST_READS.favorites, HOME_LIST_READS.memos, HOME_LIST_READS.todos]) read.start()
    },
    () => undefined,
  )
}
