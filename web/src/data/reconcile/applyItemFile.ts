/// Imports a card file, or puts the row back when the row is newer.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import { itemContentChanged } from '../itemContent'
import { placeholders } from '../rows/queries'
import type { Row } from '../rows/rowMappers'
import { vaultDelete, type VaultFile } from '../vaultBridge'
import { parseItemFile, type ItemFrontmatter } from '../vaultFiles'
import { uidFromFolderDirName } from '../vaultNames'
import { rfc3339ToDbTime } from '../vaultTime'
import { writeItemFile } from '../vaultWriter'
import { fileWins } from './conflictRule'
import { ensureAncestorChain } from './folderChain'
import { recordOnly } from './indexRecord'
import { LINK_TABLES, updatePendingLinks, type LinkKind } from './pendingLinks'

const ITEM_COLUMNS = ['kind', 'title', 'completed', 'completed_at', 'hidden', 'favorite', 'summary', 'start_date', 'due_date',
  'show_on_calendar', 'sort_order', 'pos_x', 'pos_y', 'user_pos_x', 'user_pos_y', 'card_w', 'card_h', 'editor_w', 'editor_h'] as const

function itemColumns(front: ItemFrontmatter): SqlValue[] {
  const layout = front.layout ?? {}
  return [front.kind, front.title, front.completed ? 1 : 0, front.completed ? rfc3339ToDbTime(front.completed_at) : null,
    front.hidden ? 1 : 0, front.favorite ? 1 : 0, front.summary ?? null, front.start ?? null, front.due ?? null,
    front.calendar ? 1 : 0, layout.sort ?? 0, layout.x ?? null, layout.y ?? null, layout.ux ?? null, layout.uy ?? null,
    layout.w ?? null, layout.h ?? null, layout.ew ?? null, layout.eh ?? null]
}

/// Rebuilds one kind of the card's incoming links; answers the source uids that have no card yet. A
/// card inserted just now has no links to remove.
async function rebuildLinks(itemId: number, kind: LinkKind, sourceUids: string[] | undefined, inserted: boolean): Promise<string[]> {
  const db = await getDb()
  const table = LINK_TABLES[kind]
  if (!inserted) await db.execute(`DELETE FROM ${table} WHERE to_item_id = ?`, [itemId])
  const unresolved: string[] = []
  for (const uid of sourceUids ?? []) {
    const [source] = await db.select<{ id: number }>('SELECT id FROM project_items WHERE uid = ?', [uid])
    if (source) await db.execute(`INSERT OR IGNORE INTO ${table} (from_item_id, to_item_id) VALUES (?, ?)`, [source.id, itemId])
    else unresolved.push(uid)
  }
  return unresolved
}

async function importLinks(itemId: number, front: ItemFrontmatter, inserted: boolean): Promise<void> {
  const deps = await rebuildLinks(itemId, 'dep', front.deps, inserted)
  const xlinks = await rebuildLinks(itemId, 'xlink', front.xlinks, inserted)
  await updatePendingLinks(front.id, deps, xlinks)
}

export async function applyItemFile(file: VaultFile, hash: string): Promise<boolean> {
  const { front, body } = parseItemFile(file.text)
  const segments = file.rel.split('/')
  const folderUid = segments.length >= 3 ? uidFromFolderDirName(segments[segments.length - 2]) : null
  if (folderUid === null) {
    console.warn('[vault] 폴더 uid 없는 아이템 파일 무시: ' + file.rel)
    return false
  }
  const db = await getDb()
  const [row] = await db.select<Row>('SELECT * FROM project_items WHERE uid = ?', [front.id])
  if (row && !fileWins(front.updated, row.updated_at)) {
    const [other] = await db.select<{ rel_path: string }>(
      "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'item' AND rel_path <> ?",
      [front.id, file.rel],
    )
    if (other) await vaultDelete(file.rel)
    else await writeItemFile(Number(row.id))
    return false
  }
  const updated = rfc3339ToDbTime(front.updated)
  const created = rfc3339ToDbTime(front.created)
  const assignments = ITEM_COLUMNS.map((column) => `${column} = ?`).join(', ')
  if (row) {
    const [folder] = await db.select<{ id: number }>('SELECT id FROM projects WHERE uid = ?', [folderUid])
    const newUpdated = updated ?? (row.updated_at as string)
    const changed = itemContentChanged({ kind: front.kind, title: front.title, content: body, completed: front.completed }, row)
    const contentUpdated = changed ? newUpdated : ((row.content_updated_at ?? row.updated_at) as string)
    await db.execute(
      `UPDATE project_items SET ${assignments}, project_id = ?, content = ?, updated_at = ?, content_updated_at = ? WHERE id = ?`,
      [...itemColumns(front), folder?.id ?? (row.project_id as number), body, newUpdated, contentUpdated, row.id as number],
    )
    await importLinks(Number(row.id), front, false)
  } else {
    const projectId = await ensureAncestorChain(segments.slice(1, -1))
    if (projectId === null) return false
    const result = await db.execute(
      `INSERT INTO project_items (${ITEM_COLUMNS.join(', ')}, uid, project_id, content, created_at, updated_at, content_updated_at)
       VALUES (${placeholders(ITEM_COLUMNS.length + 6)})`,
      [...itemColumns(front), front.id, projectId, body, created ?? updated, updated ?? created, updated ?? created],
    )
    if (result.lastInsertId) await importLinks(result.lastInsertId, front, true)
  }
  await recordOnly(file, front.id, 'item', hash)
  return true
}
