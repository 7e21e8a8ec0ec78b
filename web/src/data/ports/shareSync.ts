/// The share queue's hooks as the data facade calls them; each does nothing while no queue is
/// installed, since then no note is shared.
import { createPort } from './port'

export interface ShareSyncHooks {
  /// A shared note's title or content changed.
  noteContentChanged(uid: string, title: string, content: string): void
  /// The note is gone: stop re-sharing it.
  cancelShareSync(uid: string): void
  /// Pushes the note's pending re-share now instead of after the queue's delay.
  flushShareSync(uid: string): void
}

export const shareSync = createPort<ShareSyncHooks>({
  noteContentChanged: () => undefined,
  cancelShareSync: () => undefined,
  flushShareSync: () => undefined,
})
