/// Index bookkeeping of imported files.
import type { VaultFile } from '../vaultBridge'
import { INDEX_UPSERT, type IndexEntityType } from '../vaultIndex'
import type { ImportBatch } from './importBatch'

/// Records the file as the one file of its uid and type, dropping any other index row of that pair.
export function recordOnly(batch: ImportBatch, file: VaultFile, uid: string, entityType: IndexEntityType): void {
  recordFile(batch, file, uid, entityType)
  batch.execute('DELETE FROM vault_index WHERE uid = ? AND entity_type = ? AND rel_path <> ?', [uid, entityType, file.rel])
}

export function recordFile(batch: ImportBatch, file: VaultFile, uid: string, entityType: IndexEntityType): void {
  batch.execute(INDEX_UPSERT, [file.rel, uid, entityType, file.mtime_ms, file.size, file.hash])
}
