/// The engine's status for the page: one object, copied to every listener after each change.
import { getServerTimeOffsetMs } from './syncClient'
import type { SyncPassContext } from './syncContext'

export type SyncChannel = 'offline' | 'poll' | 'sse'

export interface SyncStatus {
  enabled: boolean
  channel: SyncChannel
  syncing: boolean
  lastSyncMs: number | null
  pendingCount: number
  error: string | null
  clockSkewMs: number
}

const INITIAL: SyncStatus = {
  enabled: false,
  channel: 'offline',
  syncing: false,
  lastSyncMs: null,
  pendingCount: 0,
  error: null,
  clockSkewMs: 0,
}

let status: SyncStatus = { ...INITIAL }
const listeners = new Set<(status: SyncStatus) => void>()

export function getSyncStatus(): SyncStatus {
  return { ...status }
}

/// Calls the listener at once and after every change; gives the function that ends it.
export function onSyncStatus(listener: (status: SyncStatus) => void): () => void {
  listeners.add(listener)
  listener(getSyncStatus())
  return () => listeners.delete(listener)
}

export function setStatus(patch: Partial<SyncStatus>): void {
  status = { ...status, ...patch, clockSkewMs: getServerTimeOffsetMs() }
  for (const listener of listeners) listener(getSyncStatus())
}

/// The status after a pass that finished: not syncing, no error but a pulled change that could not
/// be applied, and polling if it was offline.
export function setPassDone(ctx: SyncPassContext, extra: Partial<SyncStatus> = {}): void {
  setStatus({
    syncing: false,
    lastSyncMs: Date.now(),
    error: ctx.pullFailure,
    ...(status.channel === 'offline' ? { channel: 'poll' as const } : {}),
    ...extra,
  })
}

/// Back to the first status, listeners kept; for tests.
export function resetSyncStatusForTests(): void {
  status = { ...INITIAL }
}
