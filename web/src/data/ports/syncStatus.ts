/// The sync engine's status as other subsystems watch it (the company account's user report).
import { createPort } from './port'

export interface SyncStatus {
  enabled: boolean
  channel: string
  syncing: boolean
  /// When the last sync succeeded, in epoch milliseconds; null before the first.
  lastSyncMs: number | null
  pendingCount: number
  error: string | null
  clockSkewMs: number
}

export interface SyncStatusService {
  /// Calls the listener at once with the current status and on every change; gives the unsubscribe.
  onSyncStatus(listener: (status: SyncStatus) => void): () => void
}

const SYNC_OFF: SyncStatus = { enabled: false, channel: '', syncing: false, lastSyncMs: null, pendingCount: 0, error: null, clockSkewMs: 0 }

// FIXME: The sync engine provides this when it starts; until then sync stays off.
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
