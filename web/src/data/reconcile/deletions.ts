/// Deletions between vault and database: tombstone files, vanished files, and the purge of rows a
/// tombstone condemns.
import { getDb } from '../db'
import { takeReceivedDeletion, vaultDelete, vaultDeleteDir, vaultRead, type VaultFile } from '../vaultBridge'
import { parseTombstone, type Tombstone } from '../vaultFiles'
import { writeFolderMeta } from '../vaultFolderWriter'
import { deleteIndexed, indexBelowDelete, type IndexEntityType } from '../vaultIndex'
import { FOLDER_META_NAME, tombstoneRel, UID_RE } from '../vaultNames'
import { dbTimeToMs, rfc3339ToMs } from '../vaultTime'
import { writeAttachmentSidecar, writeItemCards, writeItemFile } from '../vaultWriter'
import type { ImportBatch } from './importBatch'
import { recordFile } from './indexRecord'
import { idOfUid } from './knownRows'

const TOMBSTONE_PREFIX = '.lumoranote/tombstones/'

const deleteIndexRow = (batch: ImportBatch, rel: string) => batch.execute('DELETE FROM vault_index WHERE rel_path = ?', [rel])

// The files go before the row: when deleting one fails, the row stays, and the next import finds
// the files gone and the tombstone there.
async function purgeItem(batch: ImportBatch, uid: string): Promise<void> {
  const db = await getDb()
  const files = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type IN ('item', 'card') ORDER BY rel_path",
    [uid],
  )
  batch.before(async () => {
    for (const { rel_path: rel } of files) await vaultDelete(rel)
  })
  for (const { rel_path: rel } of files) deleteIndexRow(batch, rel)
  batch.execute('DELETE FROM project_items WHERE uid = ?', [uid])
  batch.known.setItem(uid, null)
}

async function purgeProject(batch: ImportBatch, uid: string): Promise<void> {
  const db = await getDb()
  const [file] = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'project' LIMIT 1",
    [uid],
  )
  const suffix = '/' + FOLDER_META_NAME
  if (file?.rel_path.endsWith(suffix)) {
    const dir = file.rel_path.slice(0, -suffix.length)
    batch.before(() => vaultDeleteDir(dir))
    const { sql, values } = indexBelowDelete(dir)
    batch.execute(sql, values)
  }
  batch.execute('DELETE FROM projects WHERE uid = ?', [uid])
  batch.known.setFolder(uid, null)
}

/// Deletes the search cards made no later than the deletion; answers whether any went and whether
/// newer ones stay, which outlive the tombstone.
async function purgeSearchCards(batch: ImportBatch, uid: string, deletedMs: number): Promise<{ deleted: boolean; newer: boolean }> {
  const db = await getDb()
  const cards = await db.select<{ id: number; created_at: string | null }>(
    'SELECT c.id, c.created_at FROM project_item_search_cards c JOIN project_items i ON i.id = c.item_id WHERE i.uid = ?',
    [uid],
  )
  const condemned = cards.filter((card) => (dbTimeToMs(card.created_at) ?? 0) <= deletedMs).map((card) => card.id)
  if (condemned.length > 0) {
    batch.execute('DELETE FROM project_item_search_cards WHERE id IN (SELECT value FROM json_each(?))', [JSON.stringify(condemned)])
  }
  return { deleted: condemned.length > 0, newer: condemned.length < cards.length }
}

async function rewriteSearchCards(uid: string): Promise<void> {
  const id = await idOfUid('project_items', uid)
  if (id !== null) await writeItemCards(id)
}

async function attachmentExists(uid: string): Promise<boolean> {
  const db = await getDb()
  return (await db.select('SELECT 1 FROM attachments WHERE id = ?', [uid])).length > 0
}

/// Carries out a deletion a tombstone confirms; true when a row went. Search cards made after the
/// deletion survive it, and their file is written again so that vault and database agree.
async function purge(batch: ImportBatch, rel: string, tombstone: Tombstone, uid: string): Promise<boolean> {
  if (tombstone.type === 'item') {
    if (!batch.known.item(uid)) return false
    await purgeItem(batch, uid)
    return true
  }
  if (tombstone.type === 'project') {
    if (!batch.known.folder(uid)) return false
    await purgeProject(batch, uid)
    return true
  }
  if (tombstone.type === 'attachment') {
    if (!(await attachmentExists(uid))) return false
    batch.execute('DELETE FROM attachments WHERE id = ?', [uid])
    return true
  }
  const { deleted, newer } = await purgeSearchCards(batch, uid, rfc3339ToMs(tombstone.deleted_at) ?? 0)
  if (newer) batch.after(rel, () => rewriteSearchCards(uid))
  return deleted
}

function updatedAtOf(batch: ImportBatch, type: 'item' | 'project', uid: string): string | null | undefined {
  if (type === 'project') return batch.known.folder(uid)?.updatedAt
  const row = batch.known.item(uid)
  return row ? ((row.updated_at as string | null) ?? null) : undefined
}

/// The card uid a tombstone's row needs looked up before the batch plans it.
export function tombstoneCardUids(file: VaultFile): string[] {
  return [file.rel.slice(TOMBSTONE_PREFIX.length, -'.json'.length)]
}

export async function applyTombstone(file: VaultFile, batch: ImportBatch): Promise<boolean> {
  const uid = file.rel.slice(TOMBSTONE_PREFIX.length, -'.json'.length)
  const tombstone = parseTombstone(file.text)
  if (!UID_RE.test(uid) || !tombstone) return false
  if (tombstone.type === 'item' || tombstone.type === 'project') {
    const updatedAt = updatedAtOf(batch, tombstone.type, uid)
    if (updatedAt !== undefined && (rfc3339ToMs(tombstone.deleted_at) ?? 0) < (dbTimeToMs(updatedAt) ?? 0)) {
      // Edited after the deletion elsewhere: the row survives and gets its file back.
      const type = tombstone.type
      batch.after(file.rel, async () => {
        await deleteIndexed(file.rel)
        const id = await idOfUid(type === 'item' ? 'project_items' : 'projects', uid)
        if (id === null) return
        if (type === 'item') await writeItemFile(id)
        else await writeFolderMeta(id)
      })
      return true
    }
  }
  const changed = await purge(batch, file.rel, tombstone, uid)
  recordFile(batch, file, uid, 'tombstone')
  return changed
}

// The index type each tombstone type stands for.
const TOMBSTONE_OF: Partial<Record<IndexEntityType, Tombstone['type']>> = {
  item: 'item',
  project: 'project',
  card: 'card',
  attachment: 'attachment',
}

/// An indexed file is gone: a deletion when its tombstone says so, else the file is written again
/// unless a deletion received from another device removed it.
export async function handleMissing(rel: string, batch: ImportBatch): Promise<boolean> {
  const db = await getDb()
  const [row] = await db.select<{ uid: string; entity_type: IndexEntityType }>(
    'SELECT uid, entity_type FROM vault_index WHERE rel_path = ?',
    [rel],
  )
  if (!row) return false
  deleteIndexRow(batch, rel)
  if (row.entity_type === 'tombstone') return false
  const text = await vaultRead(tombstoneRel(row.uid))
  const tombstone = text === null ? null : parseTombstone(text)
  // Only a tombstone of the file's own kind confirms it: a card's search-card tombstone shares the
  // card's uid and must not delete the card.
  if (tombstone && tombstone.type === TOMBSTONE_OF[row.entity_type]) {
    await batch.known.loadItems([row.uid])
    await purge(batch, rel, tombstone, row.uid)
    return true
  }
  // Another device deleted it and its tombstone has not arrived yet: the row waits for the
  // tombstone (or for the file under a new name), since writing it back would undo the deletion.
  if (takeReceivedDeletion(rel)) return false
  batch.after(rel, () => rewriteFromRow(row.entity_type, row.uid))
  return false
}

async function rewriteFromRow(type: IndexEntityType, uid: string): Promise<void> {
  if (type === 'attachment') {
    await writeAttachmentSidecar(uid)
    return
  }
  if (type === 'card') {
    await rewriteSearchCards(uid)
    return
  }
  const id = await idOfUid(type === 'project' ? 'projects' : 'project_items', uid)
  if (id === null) return
  if (type === 'project') await writeFolderMeta(id)
  else if (type === 'item') await writeItemFile(id)
}
