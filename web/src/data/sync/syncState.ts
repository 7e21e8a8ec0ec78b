/// What the engine agreed with the server, per path (table sync_state), and the change-feed cursor.
import { getDb } from '../db'

export const SYNC_CURSOR_KEY = 'sync_cursor'

export interface SyncStateRow {
  rel_path: string
  file_id: string
  /// Hex SHA-256 of the agreed text, "bin:" + size for attachments, null after a deletion.
  last_synced_hash: string | null
  remote_updated_ms: number
  deleted: number
}

const COLUMNS = 'rel_path, file_id, last_synced_hash, remote_updated_ms, deleted'

const withNumbers = (row: SyncStateRow): SyncStateRow => ({ ...row, remote_updated_ms: Number(row.remote_updated_ms), deleted: Number(row.deleted) })

/// Every row, by path.
export async function getSyncStateAll(): Promise<Map<string, SyncStateRow>> {
  const db = await getDb()
  const rows = await db.select<SyncStateRow>(`SELECT ${COLUMNS} FROM sync_state`)
  return new Map(rows.map((row) => [row.rel_path, withNumbers(row)]))
}

/// The row of one path, or undefined when nothing was agreed about it.
export async function getSyncState(rel: string): Promise<SyncStateRow | undefined> {
  const db = await getDb()
  const [row] = await db.select<SyncStateRow>(`SELECT ${COLUMNS} FROM sync_state WHERE rel_path = ?`, [rel])
  return row ? withNumbers(row) : undefined
}

export async function upsertSyncState(
  rel: string,
  fileId: string,
  hash: string | null,
  remoteUpdatedMs: number,
  deleted: boolean,
): Promise<void> {
  const db = await getDb()
  await db.execute(
    'INSERT OR REPLACE INTO sync_state (rel_path, file_id, last_synced_hash, remote_updated_ms, deleted) VALUES (?, ?, ?, ?, ?)',
    [rel, fileId, hash, Math.round(remoteUpdatedMs), deleted ? 1 : 0],
  )
}

/// The highest sequence number applied; 0 when absent or unreadable.
export async function getSyncCursor(): Promise<number> {
  const db = await getDb()
  const rows = await db.select<{ value: string | null }>('SELECT value FROM app_settings WHERE key = ?', [SYNC_CURSOR_KEY])
  const cursor = Number(rows[0]?.value)
  return Number.isSafeInteger(cursor) && cursor > 0 ? cursor : 0
}

export async function setSyncCursor(cursor: number): Promise<void> {
  const db = await getDb()
  await db.execute(
    "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now')) " +
      'ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at',
    [SYNC_CURSOR_KEY, String(cursor)],
  )
}

/// Forgets every agreement and starts the feed from 0: the next push sends the whole vault.
export async function clearSyncState(): Promise<void> {
  const db = await getDb()
  await db.execute('DELETE FROM sync_state')
  await setSyncCursor(0)
}
