/// Deletions between vault and database: tombstone files, vanished files, and the purge of rows a
/// tombstone condemns.
import { getDb } from '../db'
import { vaultDeleteDir, vaultRead, type VaultFile } from '../vaultBridge'
import { parseTombstone, type Tombstone } from '../vaultFiles'
import { writeFolderMeta } from '../vaultFolderWriter'
import { deleteIndexBelow, deleteIndexByRel, deleteIndexed, upsertIndex, type IndexEntityType } from '../vaultIndex'
import { FOLDER_META_NAME, tombstoneRel, UID_RE } from '../vaultNames'
import { dbTimeToMs, rfc3339ToMs } from '../vaultTime'
import { writeAttachmentSidecar, writeItemCards, writeItemFile } from '../vaultWriter'

const TOMBSTONE_PREFIX = '.lumoranote/tombstones/'

async function purgeItem(itemId: number, uid: string): Promise<void> {
  const db = await getDb()
  const files = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type IN ('item', 'card') ORDER BY rel_path",
    [uid],
  )
  for (const { rel_path: rel } of files) await deleteIndexed(rel)
  await db.execute('DELETE FROM project_items WHERE id = ?', [itemId])
}

async function purgeProject(projectId: number, uid: string): Promise<void> {
  const db = await getDb()
  const [file] = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'project' LIMIT 1",
    [uid],
  )
  const suffix = '/' + FOLDER_META_NAME
  if (file?.rel_path.endsWith(suffix)) {
    const dir = file.rel_path.slice(0, -suffix.length)
    await vaultDeleteDir(dir)
    await deleteIndexBelow(dir)
  }
  await db.execute('DELETE FROM projects WHERE id = ?', [projectId])
}

interface Target {
  id: number
  updated_at: string | null
}

async function rowOf(type: 'project' | 'item', uid: string): Promise<Target | null> {
  const db = await getDb()
  const table = type === 'project' ? 'projects' : 'project_items'
  const [row] = await db.select<Target>(`SELECT id, updated_at FROM ${table} WHERE uid = ?`, [uid])
  return row ?? null
}

/// Carries out a deletion a tombstone confirms; true when a row went.
async function purge(tombstone: Tombstone, uid: string): Promise<boolean> {
  const db = await getDb()
  if (tombstone.type === 'item' || tombstone.type === 'project') {
    const row = await rowOf(tombstone.type, uid)
    if (!row) return false
    if (tombstone.type === 'item') await purgeItem(row.id, uid)
    else await purgeProject(row.id, uid)
    return true
  }
  if (tombstone.type === 'attachment') {
    return (await db.execute('DELETE FROM attachments WHERE id = ?', [uid])).rowsAffected > 0
  }
  // A card's search cards were all deleted: the card itself stays.
  const result = await db.execute(
    'DELETE FROM project_item_search_cards WHERE item_id IN (SELECT id FROM project_items WHERE uid = ?)',
    [uid],
  )
  return result.rowsAffected > 0
}

export async function applyTombstone(file: VaultFile, hash: string): Promise<boolean> {
  const uid = file.rel.slice(TOMBSTONE_PREFIX.length, -'.json'.length)
  const tombstone = parseTombstone(file.text)
  if (!UID_RE.test(uid) || !tombstone) return false
  let changed = false
  if (tombstone.type === 'item' || tombstone.type === 'project') {
    const row = await rowOf(tombstone.type, uid)
    if (row) {
      const deletedMs = rfc3339ToMs(tombstone.deleted_at) ?? 0
      if (deletedMs < (dbTimeToMs(row.updated_at) ?? 0)) {
        // Edited after the deletion elsewhere: the row survives and gets its file back.
        await deleteIndexed(file.rel)
        if (tombstone.type === 'item') await writeItemFile(row.id)
        else await writeFolderMeta(row.id)
        return true
      }
      changed = await purge(tombstone, uid)
    }
  } else {
    changed = await purge(tombstone, uid)
  }
  await upsertIndex(file.rel, uid, 'tombstone', file, hash)
  return changed
}

// The index type each tombstone type stands for.
const TOMBSTONE_OF: Partial<Record<IndexEntityType, Tombstone['type']>> = {
  item: 'item',
  project: 'project',
  card: 'card',
  attachment: 'attachment',
}

/// An indexed file is gone: a deletion when its tombstone says so, else the file is written again.
export async function handleMissing(rel: string): Promise<boolean> {
  const db = await getDb()
  const [row] = await db.select<{ uid: string; entity_type: IndexEntityType }>(
    'SELECT uid, entity_type FROM vault_index WHERE rel_path = ?',
    [rel],
  )
  if (!row) return false
  await deleteIndexByRel(rel)
  if (row.entity_type === 'tombstone') return false
  const text = await vaultRead(tombstoneRel(row.uid))
  const tombstone = text === null ? null : parseTombstone(text)
  // Only a tombstone of the file's own kind confirms it: a card's search-card tombstone shares the
  // card's uid and must not delete the card.
  if (tombstone && tombstone.type === TOMBSTONE_OF[row.entity_type]) {
    await purge(tombstone, row.uid)
    return true
  }
  await rewriteFromRow(row.entity_type, row.uid)
  return false
}

async function rewriteFromRow(type: IndexEntityType, uid: string): Promise<void> {
  const db = await getDb()
  if (type === 'attachment') {
    await writeAttachmentSidecar(uid)
    return
  }
  const table = type === 'project' ? 'projects' : 'project_items'
  const [row] = await db.select<{ id: number }>(`SELECT id FROM ${table} WHERE uid = ?`, [uid])
  if (!row) return
  if (type === 'project') await writeFolderMeta(row.id)
  else if (type === 'item') await writeItemFile(row.id)
  else await writeItemCards(row.id)
}
