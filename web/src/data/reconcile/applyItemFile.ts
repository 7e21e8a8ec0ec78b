/// Imports a card file, or puts the row back when the row is newer.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import { itemContentChanged } from '../itemContent'
import { placeholders } from '../rows/queries'
import { vaultDelete, type VaultFile } from '../vaultBridge'
import { parseItemFile, type ItemFrontmatter } from '../vaultFiles'
import { uidFromFolderDirName } from '../vaultNames'
import { msToDbTime, rfc3339ToDbTime } from '../vaultTime'
import { writeItemFile } from '../vaultWriter'
import { fileWins } from './conflictRule'
import { ensureAncestorChain } from './folderChain'
import type { ImportBatch } from './importBatch'
import { recordOnly } from './indexRecord'
import { idOfUid } from './knownRows'
import { insertLinkByUids, LINK_TABLES, updatePendingLinks, type LinkKind } from './pendingLinks'

const ITEM_COLUMNS = ['kind', 'title', 'completed', 'completed_at', 'hidden', 'favorite', 'summary', 'start_date', 'due_date',
  'show_on_calendar', 'sort_order', 'pos_x', 'pos_y', 'user_pos_x', 'user_pos_y', 'card_w', 'card_h', 'editor_w', 'editor_h'] as const

// Built once, as an import plans thousands of them. An unknown containing folder leaves the card in
// its current one.
const ITEM_UPDATE = `UPDATE project_items SET ${ITEM_COLUMNS.map((column) => `${column} = ?`).join(', ')},
  project_id = COALESCE((SELECT id FROM projects WHERE uid = ?), project_id), content = ?, updated_at = ?, content_updated_at = ?
  WHERE uid = ?`
const ITEM_INSERT = `INSERT INTO project_items (${ITEM_COLUMNS.join(', ')}, uid, project_id, content, created_at, updated_at, content_updated_at)
  VALUES (${placeholders(ITEM_COLUMNS.length + 1)}, (SELECT id FROM projects WHERE uid = ?), ?, ?, ?, ?)`

/// The columns of `ITEM_COLUMNS`, in a list the caller adds the statement's other values to.
function itemColumns(front: ItemFrontmatter): SqlValue[] {
  const layout = front.layout ?? {}
  return [front.kind, front.title, front.completed ? 1 : 0, front.completed ? rfc3339ToDbTime(front.completed_at) : null,
    front.hidden ? 1 : 0, front.favorite ? 1 : 0, front.summary ?? null, front.start ?? null, front.due ?? null,
    front.calendar ? 1 : 0, layout.sort ?? 0, layout.x ?? null, layout.y ?? null, layout.ux ?? null, layout.uy ?? null,
    layout.w ?? null, layout.h ?? null, layout.ew ?? null, layout.eh ?? null]
}

// Parsed once per read file: the batch asks for the uids a file names before it plans the file.
const parsedFiles = new WeakMap<VaultFile, ReturnType<typeof parseItemFile>>()

function parsedItemFile(file: VaultFile): ReturnType<typeof parseItemFile> {
  let parsed = parsedFiles.get(file)
  if (!parsed) {
    parsed = parseItemFile(file.text)
    parsedFiles.set(file, parsed)
  }
  return parsed
}

/// The card uids whose rows deciding the file needs: its own and its links' sources.
export function itemFileCardUids(file: VaultFile): string[] {
  try {
    const { front } = parsedItemFile(file)
    return [front.id, ...(front.deps ?? []), ...(front.xlinks ?? [])]
  } catch {
    // Reported when the file is applied.
    return []
  }
}

/// Plans one kind of the card's incoming links; answers the source uids that have no card yet. A
/// card inserted just now has no links to remove.
function rebuildLinks(batch: ImportBatch, toUid: string, kind: LinkKind, sourceUids: string[] | undefined, inserted: boolean): string[] {
  if (!inserted) {
    batch.execute(`DELETE FROM ${LINK_TABLES[kind]} WHERE to_item_id = (SELECT id FROM project_items WHERE uid = ?)`, [toUid])
  }
  const unresolved: string[] = []
  for (const uid of sourceUids ?? []) {
    if (batch.known.item(uid)) insertLinkByUids(batch, kind, uid, toUid)
    else unresolved.push(uid)
  }
  return unresolved
}

function importLinks(batch: ImportBatch, front: ItemFrontmatter, inserted: boolean): void {
  const deps = rebuildLinks(batch, front.id, 'dep', front.deps, inserted)
  const xlinks = rebuildLinks(batch, front.id, 'xlink', front.xlinks, inserted)
  updatePendingLinks(batch, front.id, deps, xlinks)
}

/// The newer row wins: a copy while the index names another file of the card is a stray and goes;
/// otherwise the row is written back.
async function putRowBack(uid: string, rel: string): Promise<void> {
  const db = await getDb()
  const [other] = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'item' AND rel_path <> ?",
    [uid, rel],
  )
  if (other) {
    await vaultDelete(rel)
    return
  }
  const id = await idOfUid('project_items', uid)
  if (id !== null) await writeItemFile(id)
}

export function applyItemFile(file: VaultFile, batch: ImportBatch): boolean {
  const { front, body } = parsedItemFile(file)
  // The directories between "notes" and the file, cut out without splitting the whole path.
  const first = file.rel.indexOf('/')
  const last = file.rel.lastIndexOf('/')
  const dirs = first < last ? file.rel.slice(first + 1, last) : null
  const folderUid = dirs === null ? null : uidFromFolderDirName(dirs.slice(dirs.lastIndexOf('/') + 1))
  if (folderUid === null) {
    console.warn('[vault] 폴더 uid 없는 아이템 파일 무시: ' + file.rel)
    return false
  }
  const row = batch.known.item(front.id)
  if (row && !fileWins(front.updated, row.updated_at)) {
    batch.after(file.rel, () => putRowBack(front.id, file.rel))
    return false
  }
  const updated = rfc3339ToDbTime(front.updated)
  const created = rfc3339ToDbTime(front.created)
  const content = { kind: front.kind, title: front.title, content: body, completed: front.completed ? 1 : 0 }
  if (row) {
    const newUpdated = updated ?? (row.updated_at as string)
    const contentUpdated = itemContentChanged(content, row) ? newUpdated : ((row.content_updated_at ?? row.updated_at) as string)
    const values = itemColumns(front)
    values.push(folderUid, body, newUpdated, contentUpdated, front.id)
    batch.execute(ITEM_UPDATE, values)
    batch.known.setItem(front.id, { ...row, ...content, updated_at: newUpdated, content_updated_at: contentUpdated })
    importLinks(batch, front, false)
  } else {
    const folder = ensureAncestorChain(batch, (dirs as string).split('/'))
    if (folder === null) return false
    // A file written by hand may carry no times; its modification time stands in for them.
    const updatedAt = updated ?? created ?? msToDbTime(file.mtime_ms)
    const values = itemColumns(front)
    values.push(front.id, folder, body, created ?? updatedAt, updatedAt, updatedAt)
    batch.execute(ITEM_INSERT, values)
    batch.known.setItem(front.id, { uid: front.id, kind: content.kind, title: content.title, content: body, completed: content.completed,
      updated_at: updatedAt, content_updated_at: updatedAt })
    importLinks(batch, front, true)
  }
  recordOnly(batch, file, front.id, 'item')
  return true
}
