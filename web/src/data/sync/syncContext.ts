/// What one run of the engine carries into its passes.
import type { SyncConnection } from './syncClient'

export interface HashCacheEntry {
  mtime_ms: number
  size: number
  hash: string
}

export interface SyncPassContext {
  connection: SyncConnection
  /// Set once the run stops; passes check it between files.
  stopped: boolean
  /// The last hash of each text file, so that an unchanged file is not read again.
  hashCache: Map<string, HashCacheEntry>
  /// Why a change of the last pull that had changes could not be applied, or null. The cursor moved
  /// past it, so the status keeps showing it until a later pull.
  pullFailure: string | null
}

export function newPassContext(connection: SyncConnection): SyncPassContext {
  return { connection, stopped: false, hashCache: new Map(), pullFailure: null }
}
