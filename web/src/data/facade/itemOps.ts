/// Card operations of the data facade: each change lands in the database, then in the vault.
import { getDb } from '../db'
import { expandDepComponent } from '../folderGraph'
import { itemContentChanged } from '../itemContent'
import { localSecondsText, nowIso } from '../localTime'
import { checkDateOrder } from '../rows/integrity'
import { getItemById, ITEM_SELECT, listCrossLinksForProject, listDepsForItems, listProjectDeps, placeholders,
  pruneOrphanCrossPositions, requireItem, requireProject } from '../rows/queries'
import { cardKind, mapItemRow, type DepObject, type ItemObject, type Row } from '../rows/rowMappers'
import { pickInsertValues, pickUpdates, PROJECT_ITEMS, updateRow, type ColumnValues } from '../rows/tables'
import { newUid } from '../vaultNames'
import { deleteItemFiles, insertItemForFile, queueItemWrite, readItemForFile, safeVault, writeItemFile, writeItemFileFrom } from '../vaultWriter'
import { cancelReshare, queueSummary, tellShareQueue } from './backgroundWork'
import { rewriteItemFiles } from './itemFiles'

/// Any of the card columns a view may set.
export interface ItemInput {
  kind?: 'todo' | 'memo'
  title?: string
  content?: string
  completed?: boolean
  hidden?: boolean
  favorite?: boolean
  summary?: string
  start_date?: string | null
  due_date?: string | null
  show_on_calendar?: boolean
  sort_order?: number
  pos_x?: number
  pos_y?: number
  user_pos_x?: number
  user_pos_y?: number
  card_w?: number | null
  card_h?: number | null
  editor_w?: number | null
  editor_h?: number | null
}

export interface PositionEntry {
  item_id: number
  pos_x: number
  pos_y: number
}

/// A card at the far end of a cross-folder link, shown on this folder's board.
export interface ExternalItem {
  id: number
  uid: string
  project_id: number
  project_name: string
  kind: 'todo' | 'memo'
  title: string
  content: string
  completed: boolean
}

export interface ProjectItems {
  items: ItemObject[]
  deps: DepObject[]
  cross_links: DepObject[]
  external_items: ExternalItem[]
  cross_positions: { item_id: number; pos_x: number; pos_y: number }[]
  count: number
}

export async function getProjectItem(id: number): Promise<ItemObject> {
  return mapItemRow(await requireItem(id))
}

export async function getProjectItems(projectId: number): Promise<ProjectItems> {
  await requireProject(projectId)
  const db = await getDb()
  const items = (await db.select<Row>(`${ITEM_SELECT} WHERE pi.project_id = ? ORDER BY pi.sort_order, pi.id`, [projectId])).map(mapItemRow)
  const deps = await listProjectDeps(projectId)
  const crossLinks = await listCrossLinksForProject(projectId)
  const own = new Set(items.map((item) => item.id))
  const farIds = [...new Set(crossLinks.flatMap((link) => [link.from_item_id, link.to_item_id]).filter((id) => !own.has(id)))]
  let externalItems: ExternalItem[] = []
  let crossPositions: ProjectItems['cross_positions'] = []
  if (farIds.length > 0) {
    const list = placeholders(farIds.length)
    const rows = await db.select<Row>(
      'SELECT pi.id, pi.uid, pi.project_id, p.name AS project_name, pi.kind, pi.title, pi.content, pi.completed ' +
        `FROM project_items pi LEFT JOIN projects p ON p.id = pi.project_id WHERE pi.id IN (${list}) AND pi.project_id <> ? ORDER BY pi.id`,
      [...farIds, projectId],
    )
    externalItems = rows.map((row) => ({
      id: Number(row.id),
      uid: String(row.uid ?? ''),
      project_id: Number(row.project_id),
      project_name: String(row.project_name ?? ''),
      kind: cardKind(row.kind),
      title: String(row.title ?? ''),
      content: String(row.content ?? ''),
      completed: Boolean(row.completed),
    }))
    crossPositions = await db.select(
      `SELECT item_id, pos_x, pos_y FROM cross_link_positions WHERE project_id = ? AND item_id IN (${list}) ORDER BY item_id`,
      [projectId, ...farIds],
    )
  }
  return { items, deps, cross_links: crossLinks, external_items: externalItems, cross_positions: crossPositions, count: items.length }
}

export async function createProjectItem(projectId: number, input: ItemInput): Promise<ItemObject> {
  checkDateOrder(input?.start_date, input?.due_date)
  const date = new Date()
  const now = nowIso(date)
  const uid = newUid()
  // The creation time is stamped here, as the column's default would, so that the insert need not answer it.
  const row: ColumnValues = {
    uid,
    project_id: projectId,
    created_at: localSecondsText(date),
    updated_at: now,
    content_updated_at: now,
    ...pickInsertValues(input, PROJECT_ITEMS),
  }
  if (row.pos_x !== undefined && row.user_pos_x === undefined) {
    row.user_pos_x = row.pos_x
    row.user_pos_y = row.pos_y ?? null
  }
  // The insert checks the folder and answers what the card's file needs, in one round trip.
  const created = await insertItemForFile(row, projectId)
  if (!created) throw new Error(`Project ${projectId} not found`)
  await queueSummary(projectId)
  await safeVault(() => writeItemFileFrom(created, { freshUid: created.uid === uid }))
  return mapItemRow(created)
}

function effectiveDate(input: ItemInput | null | undefined, stored: Row, column: 'start_date' | 'due_date'): unknown {
  return input && Object.hasOwn(input, column) ? input[column] : stored[column]
}

/// The copy of a card an editor's change started from: its `updated_at` and the text fields it edits.
export interface ItemBase {
  updated_at: string | null
  title?: string
  content?: string
  due_date?: string | null
}

const BASE_FIELDS = ['title', 'content', 'due_date'] as const
const sameValue = (a: unknown, b: unknown) => (a ?? null) === (b ?? null)

// A field another writer changed since the base keeps its stored value; a field that would not
// change is left out, so that nothing is written when nothing changes.
function againstBase(input: ItemInput, stored: Row, base: ItemBase): ItemInput {
  const moved = !sameValue(stored.updated_at, base.updated_at)
  const kept: ItemInput = { ...input }
  for (const field of BASE_FIELDS) {
    if (!Object.hasOwn(kept, field)) continue
    const changedElsewhere = moved && Object.hasOwn(base, field) && !sameValue(stored[field], base[field])
    if (changedElsewhere || sameValue(stored[field], kept[field])) delete kept[field]
  }
  return kept
}

/// Changes the card and answers it as stored. With the `base` an editor started from, the change
/// is merged on the same read: fields changed elsewhere since the base stay as stored (the answer
/// shows them). Throws when the card does not exist.
export async function updateProjectItem(id: number, change: ItemInput, base?: ItemBase): Promise<ItemObject> {
  // Read once with what the card's file needs; the update hands the new columns on.
  const stored = await readItemForFile(id)
  if (!stored) throw new Error(`Item ${id} not found`)
  const input = base ? againstBase(change, stored, base) : change
  checkDateOrder(effectiveDate(input, stored, 'start_date'), effectiveDate(input, stored, 'due_date'))
  const updates = pickUpdates(input, PROJECT_ITEMS)
  const contentChanged = itemContentChanged(updates, stored)
  if (Object.keys(updates).length > 0) {
    const now = nowIso()
    const values: ColumnValues = { ...updates, updated_at: now }
    // Only a todo's completion is stamped; a memo's completion flag carries no time.
    if (stored.kind === 'todo' && updates.completed !== undefined && Boolean(updates.completed) !== Boolean(stored.completed)) {
      values.completed_at = updates.completed ? now : null
    }
    if (contentChanged) values.content_updated_at = now
    const updated = await updateRow(PROJECT_ITEMS, id, values)
    if (!updated) throw new Error(`Item ${id} not found`)
    const folderId = Number(stored.project_id)
    Object.assign(stored, updated)
    if (contentChanged) await queueSummary(folderId)
    // A card moved to another folder needs that folder's chain.
    await safeVault(() => (Number(updated.project_id) !== folderId ? writeItemFile(id) : writeItemFileFrom(stored)))
  }
  const item = mapItemRow(stored)
  if (contentChanged) tellShareQueue(item.uid, item.title, item.content)
  return item
}

export async function updateProjectItemPositions(
  projectId: number,
  positions: PositionEntry[],
  alsoUser = false,
): Promise<{ updated: number }> {
  await requireProject(projectId)
  const db = await getDb()
  const now = nowIso()
  const sql = alsoUser
    ? 'UPDATE project_items SET pos_x = ?, pos_y = ?, user_pos_x = ?, user_pos_y = ?, updated_at = ? WHERE id = ? AND project_id = ?'
    : 'UPDATE project_items SET pos_x = ?, pos_y = ?, updated_at = ? WHERE id = ? AND project_id = ?'
  let updated = 0
  for (const entry of positions) {
    const values = alsoUser
      ? [entry.pos_x, entry.pos_y, entry.pos_x, entry.pos_y, now, entry.item_id, projectId]
      : [entry.pos_x, entry.pos_y, now, entry.item_id, projectId]
    updated += (await db.execute(sql, values)).rowsAffected
  }
  for (const entry of positions) queueItemWrite(entry.item_id)
  return { updated }
}

export async function moveProjectItems(targetId: number, itemIds: number[]): Promise<{ moved_ids: number[]; count: number }> {
  await requireProject(targetId)
  for (const id of itemIds) await requireItem(id)
  const component = await expandDepComponent(itemIds, listDepsForItems)
  if (component.length === 0) return { moved_ids: [], count: 0 }
  const db = await getDb()
  const list = placeholders(component.length)
  const sources = (
    await db.select<{ project_id: number }>(`SELECT DISTINCT project_id FROM project_items WHERE id IN (${list}) ORDER BY project_id`, component)
  ).map((row) => row.project_id)
  const result = await db.execute(`UPDATE project_items SET project_id = ?, updated_at = ? WHERE id IN (${list})`, [targetId, nowIso(), ...component])
  if (sources.some((source) => source !== targetId)) {
    for (const source of sources) await queueSummary(source)
    await queueSummary(targetId)
  }
  await rewriteItemFiles(component)
  return { moved_ids: component, count: result.rowsAffected }
}

export async function deleteProjectItem(id: number): Promise<void> {
  const card = await getItemById(id)
  if (card?.uid) cancelReshare(String(card.uid))
  const db = await getDb()
  // Cards this one points to name it in their files; they are rewritten once it is gone.
  const linked = await db.select<{ to_item_id: number }>(
    'SELECT to_item_id FROM cross_project_links WHERE from_item_id = ? UNION ALL SELECT to_item_id FROM project_item_deps WHERE from_item_id = ?',
    [id, id],
  )
  await db.execute('DELETE FROM cross_project_links WHERE from_item_id = ? OR to_item_id = ?', [id, id])
  await db.execute('DELETE FROM cross_link_positions WHERE item_id = ?', [id])
  const result = await db.execute('DELETE FROM project_items WHERE id = ?', [id])
  if (result.rowsAffected === 0 || !card) throw new Error(`Item ${id} not found`)
  await pruneOrphanCrossPositions()
  await queueSummary(Number(card.project_id))
  await rewriteItemFiles(linked.map((row) => row.to_item_id))
  if (card.uid) {
    const uid = String(card.uid)
    await safeVault(() => deleteItemFiles(uid))
  }
}
