/// Table `vault_index`: which file the page wrote or imported for which uid, with its content hash.
import { getDb } from './db'
import { vaultDelete, vaultWriteIndexed } from './vaultBridge'
import { escapeLike, swapRelPrefix } from './vaultNames'

export type IndexEntityType = 'item' | 'project' | 'card' | 'attachment' | 'tombstone'

/// Writes the file and records it, with the SHA-256 of the text, in the index, in one call. With
/// `replaces`, that earlier file of the uid goes too, file and row.
export async function writeIndexed(rel: string, uid: string, entityType: IndexEntityType, text: string, replaces?: string): Promise<void> {
  await vaultWriteIndexed(rel, text, replaces === undefined ? { uid, entity_type: entityType } : { uid, entity_type: entityType, replaces })
}

/// The indexed path of the uid under that type (the newest first, then the smallest path), or null.
export async function indexRelByUid(uid: string, entityType: IndexEntityType): Promise<string | null> {
  const db = await getDb()
  const [row] = await db.select<{ rel_path: string }>(
    'SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = ? ORDER BY mtime_ms DESC, rel_path ASC LIMIT 1',
    [uid, entityType],
  )
  return row?.rel_path ?? null
}

/// Records a file: path, uid, type, modification time, size and hash, in that order.
export const INDEX_UPSERT =
  'INSERT OR REPLACE INTO vault_index (rel_path, uid, entity_type, mtime_ms, size, last_hash) VALUES (?, ?, ?, ?, ?, ?)'

export async function deleteIndexByRel(rel: string): Promise<void> {
  const db = await getDb()
  await db.execute('DELETE FROM vault_index WHERE rel_path = ?', [rel])
}

/// Deletes the file (a missing one is fine) and its index row.
export async function deleteIndexed(rel: string): Promise<void> {
  await vaultDelete(rel)
  await deleteIndexByRel(rel)
}

const BELOW = "rel_path LIKE ? ESCAPE '\\'"

/// The indexed paths below the directory (not the directory itself), ordered by path.
export async function indexedRelsBelow(dir: string): Promise<string[]> {
  const db = await getDb()
  const rows = await db.select<{ rel_path: string }>(
    `SELECT rel_path FROM vault_index WHERE ${BELOW} ORDER BY rel_path`,
    [escapeLike(dir) + '/%'],
  )
  return rows.map((row) => row.rel_path)
}

/// The statement that removes the index rows of the directory and of every path below it.
export function indexBelowDelete(dir: string): { sql: string; values: string[] } {
  return { sql: `DELETE FROM vault_index WHERE rel_path = ? OR ${BELOW}`, values: [dir, escapeLike(dir) + '/%'] }
}

export async function deleteIndexBelow(dir: string): Promise<void> {
  const db = await getDb()
  const { sql, values } = indexBelowDelete(dir)
  await db.execute(sql, values)
}

/// Re-points the rows of the old directory and everything below it to the new directory; a row that
/// already holds a target path is replaced.
export async function renameIndexPrefix(oldDir: string, newDir: string): Promise<void> {
  const db = await getDb()
  const rows = await db.select<{ rel_path: string }>(
    `SELECT rel_path FROM vault_index WHERE rel_path = ? OR ${BELOW} ORDER BY rel_path`,
    [oldDir, escapeLike(oldDir) + '/%'],
  )
  // Paths are rewritten here rather than in SQL: SQLite counts characters where JavaScript counts
  // UTF-16 units, which differ for names with emoji.
  for (const { rel_path: rel } of rows) {
    await db.execute('UPDATE OR REPLACE vault_index SET rel_path = ? WHERE rel_path = ?', [swapRelPrefix(oldDir, newDir, rel), rel])
  }
}
