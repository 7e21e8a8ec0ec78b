/// The sync engine's status as other subsystems watch it (the company account's user report).
import type { SyncStatus } from '../sync/syncStatus'
import { createPort } from './port'

export type { SyncStatus }

export interface SyncStatusService {
  /// Calls the listener at once with the current status and on every change; gives the unsubscribe.
  onSyncStatus(listener: (status: SyncStatus) => void): () => void
}

const SYNC_OFF: SyncStatus = { enabled: false, channel: 'offline', syncing: false, lastSyncMs: null, pendingCount: 0, error: null, clockSkewMs: 0 }

// Off until the engine is handed over at boot.
export const syncStatus = createPort<SyncStatusService>({
  onSyncStatus(listener) {
    listener(SYNC_OFF)
    return () => undefined
  },
})

/// Adds a listener of the sync status through whichever engine is provided.
export function onSyncStatus(listener: (status: SyncStatus) => void): () => void {
  return syncStatus.current.onSyncStatus(listener)
}
