/// Index bookkeeping of imported files.
import { getDb } from '../db'
import type { VaultFile } from '../vaultBridge'
import { upsertIndex, type IndexEntityType } from '../vaultIndex'

/// Records the file as the one file of its uid and type, dropping any other index row of that pair.
export async function recordOnly(file: VaultFile, uid: string, entityType: IndexEntityType, hash: string): Promise<void> {
  await upsertIndex(file.rel, uid, entityType, file, hash)
  const db = await getDb()
  await db.execute('DELETE FROM vault_index WHERE uid = ? AND entity_type = ? AND rel_path <> ?', [uid, entityType, file.rel])
}
