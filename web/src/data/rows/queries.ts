/// The fixed SELECT texts and the small reads and deletes the facade and the vault writer share.
import { getDb } from '../db'
import { mapDepRow, type DepObject, type Row } from './rowMappers'
import { notFound } from '../dataError'

/// Every folder column plus its card counts; callers add WHERE and GROUP BY p.id.
export const PROJECT_COUNTS_SELECT =
  'SELECT p.*, COUNT(i.id) AS item_count, ' +
  "COALESCE(SUM(CASE WHEN i.kind = 'todo' THEN 1 ELSE 0 END), 0) AS todo_count, " +
  "COALESCE(SUM(CASE WHEN i.kind = 'todo' AND i.completed = 1 THEN 1 ELSE 0 END), 0) AS done_count " +
  'FROM projects p LEFT JOIN project_items i ON i.project_id = p.id'

/// Every card column plus the number of its search cards; callers add WHERE and ORDER BY.
export const ITEM_SELECT =
  'SELECT pi.*, (SELECT COUNT(*) FROM project_item_search_cards c WHERE c.item_id = pi.id) AS search_card_count ' +
  'FROM project_items pi'

/// "?, ?, ?" for a list of bound values.
export function placeholders(count: number): string {
  return Array.from({ length: count }, () => '?').join(', ')
}

export async function getProjectById(id: number): Promise<Row | null> {
  const db = await getDb()
  const [row] = await db.select<Row>('SELECT * FROM projects WHERE id = ?', [id])
  return row ?? null
}

/// The folder row with its card counts, or null.
export async function getProjectWithCounts(id: number): Promise<Row | null> {
  const db = await getDb()
  const [row] = await db.select<Row>(`${PROJECT_COUNTS_SELECT} WHERE p.id = ? GROUP BY p.id`, [id])
  return row ?? null
}

/// The folder row; fails with "Project <id> not found".
export async function requireProject(id: number): Promise<Row> {
  const row = await getProjectById(id)
  if (!row) throw notFound(`Project ${id}`)
  return row
}

/// The card row with its search-card count; fails with "Item <id> not found".
export async function requireItem(id: number): Promise<Row> {
  const row = await getItemById(id)
  if (!row) throw notFound(`Item ${id}`)
  return row
}

export async function getItemById(id: number): Promise<Row | null> {
  const db = await getDb()
  const [row] = await db.select<Row>(`${ITEM_SELECT} WHERE pi.id = ?`, [id])
  return row ?? null
}

/// The dependency edges whose source card lies in the folder, in the order they were made.
export async function listProjectDeps(projectId: number): Promise<DepObject[]> {
  const db = await getDb()
  const rows = await db.select<Row>(
    'SELECT d.id, d.from_item_id, d.to_item_id FROM project_item_deps d ' +
      'JOIN project_items i ON i.id = d.from_item_id WHERE i.project_id = ? ORDER BY d.id',
    [projectId],
  )
  return rows.map(mapDepRow)
}

/// The dependency edges with either end among the ids.
export async function listDepsForItems(ids: number[]): Promise<DepObject[]> {
  if (ids.length === 0) return []
  const db = await getDb()
  const list = placeholders(ids.length)
  const rows = await db.select<Row>(
    `SELECT id, from_item_id, to_item_id FROM project_item_deps WHERE from_item_id IN (${list}) OR to_item_id IN (${list}) ORDER BY id`,
    [...ids, ...ids],
  )
  return rows.map(mapDepRow)
}

/// The cross-folder links with either end in the folder, each once.
export async function listCrossLinksForProject(projectId: number): Promise<DepObject[]> {
  const db = await getDb()
  const rows = await db.select<Row>(
    'SELECT l.id, l.from_item_id, l.to_item_id FROM cross_project_links l ' +
      'JOIN project_items a ON a.id = l.from_item_id JOIN project_items b ON b.id = l.to_item_id ' +
      'WHERE a.project_id = ? OR b.project_id = ? ORDER BY l.id',
    [projectId, projectId],
  )
  return rows.map(mapDepRow)
}

/// Deletes the board positions of cards that no cross-folder link names any more.
export async function pruneOrphanCrossPositions(): Promise<void> {
  const db = await getDb()
  await db.execute(
    'DELETE FROM cross_link_positions WHERE item_id NOT IN ' +
      '(SELECT from_item_id FROM cross_project_links UNION SELECT to_item_id FROM cross_project_links)',
  )
}

/// The card's content, empty when the card is missing.
export async function getItemContent(id: number): Promise<string> {
  const db = await getDb()
  const [row] = await db.select<{ content: string | null }>('SELECT content FROM project_items WHERE id = ?', [id])
  return row?.content ?? ''
}

/// The folder and every folder below it, as a recursive CTE named `subtree(id)`.
export const SUBTREE_CTE =
  'WITH RECURSIVE subtree(id) AS (SELECT id FROM projects WHERE id = ? ' +
  'UNION SELECT p.id FROM projects p JOIN subtree s ON p.parent_id = s.id)'
