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
}

export function newPassContext(connection: SyncConnection): SyncPassContext {
  return { connection, stopped: false, hashCache: new Map() }
}
