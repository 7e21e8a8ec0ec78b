/// Folder operations of the data facade: each change lands in the database, then in the vault.
import { getDb } from '../db'
import { localSecondsText, nowIso } from '../localTime'
import { folderSummaries } from '../ports/assistantServices'
import { checkParent } from '../rows/integrity'
import { getProjectById, getProjectWithCounts, pruneOrphanCrossPositions, requireProject, SUBTREE_CTE } from '../rows/queries'
import { mapProjectRow, type ProjectObject, type Row } from '../rows/rowMappers'
import { insertRow, pickInsertValues, pickUpdates, PROJECTS, updateRow } from '../rows/tables'
import { captureProjectSubtree, deleteProjectFiles, writeFolderMeta, type ProjectSubtree } from '../vaultFolderWriter'
import { INBOX_PROJECT_UID, newUid } from '../vaultNames'
import { safeVault } from '../vaultWriter'
import { queueSummary } from './backgroundWork'
import { rewriteItemFiles } from './itemFiles'
import { notFound } from '../dataError'

/// Any of the folder columns a view may set.
export interface ProjectInput {
  name?: string
  description?: string | null
  status?: string
  color?: string | null
  parent_id?: number | null
  sort_order?: number
  collapsed?: boolean
  default_card_w?: number | null
  default_card_h?: number | null
}

const PROFILE_FIELDS = ['name', 'description', 'status', 'parent_id'] as const

/// True when the patch changes what the folder is about: name, description, status or parent,
/// compared as texts, null and missing counting as the empty text.
export function folderProfileInputChanged(patch: Record<string, unknown>, before: Record<string, unknown>): boolean {
  return PROFILE_FIELDS.some((field) => field in patch && String(patch[field] ?? '') !== String(before[field] ?? ''))
}

function isSystemFolder(row: Row): boolean {
  return Boolean(row.system) || row.uid === INBOX_PROJECT_UID
}

export async function createProject(input: ProjectInput): Promise<ProjectObject> {
  if (input?.parent_id !== null && input?.parent_id !== undefined) await checkParent(input.parent_id)
  // Both times from the page's clock: the column default would take the shell's, in the shell's zone.
  const date = new Date()
  const id = await insertRow(PROJECTS, { uid: newUid(), created_at: localSecondsText(date), updated_at: nowIso(date), ...pickInsertValues(input, PROJECTS) })
  const row = await getProjectWithCounts(id)
  if (!row) throw new Error('Failed to create project')
  await queueSummary(id)
  await safeVault(() => writeFolderMeta(id))
  return mapProjectRow(row)
}

export async function updateProject(id: number, input: ProjectInput): Promise<ProjectObject> {
  const before = await requireProject(id)
  if (input?.parent_id !== null && input?.parent_id !== undefined) await checkParent(input.parent_id, id)
  const updates = pickUpdates(input, PROJECTS)
  if (Object.keys(updates).length > 0) {
    await updateRow(PROJECTS, id, { ...updates, updated_at: nowIso() })
    if (folderProfileInputChanged(updates, before)) await queueSummary(id)
    await safeVault(() => writeFolderMeta(id))
  }
  const row = await getProjectWithCounts(id)
  if (!row) throw notFound(`Project ${id}`)
  return mapProjectRow(row)
}

/// Cards outside the subtree that its cross-folder links point to: their `xlinks` name cards that
/// are about to go.
async function linkTargetsOutside(id: number): Promise<number[]> {
  const db = await getDb()
  const rows = await db.select<{ id: number }>(
    `${SUBTREE_CTE} SELECT DISTINCT t.id FROM cross_project_links l ` +
      'JOIN project_items f ON f.id = l.from_item_id JOIN project_items t ON t.id = l.to_item_id ' +
      'WHERE f.project_id IN (SELECT id FROM subtree) AND t.project_id NOT IN (SELECT id FROM subtree) ORDER BY t.id',
    [id],
  )
  return rows.map((row) => row.id)
}

export async function deleteProject(id: number): Promise<void> {
  const folder = await getProjectById(id)
  if (folder && isSystemFolder(folder)) throw new Error('시스템 폴더는 삭제할 수 없습니다')
  let captured: ProjectSubtree | null = null
  try {
    captured = await captureProjectSubtree(id)
  } catch {
    captured = null
  }
  const linkedOutside = folder ? await linkTargetsOutside(id) : []
  const db = await getDb()
  const result = await db.execute('DELETE FROM projects WHERE id = ?', [id])
  if (result.rowsAffected === 0) throw notFound(`Project ${id}`)
  await pruneOrphanCrossPositions()
  await queueSummary(folder?.parent_id === null || folder?.parent_id === undefined ? null : Number(folder.parent_id))
  if (captured) {
    const subtree = captured
    await safeVault(() => deleteProjectFiles(subtree))
    await safeVault(() => folderSummaries.current.deleteFolderSummaries(subtree.projectUids))
  }
  await rewriteItemFiles(linkedOutside)
}

/// Todo and memo counts over the folder and every folder below it, hidden cards included.
export async function countProjectItemsDeep(id: number): Promise<{ todo_count: number; memo_count: number }> {
  const db = await getDb()
  const [row] = await db.select<{ todo_count: number | null; memo_count: number | null }>(
    `${SUBTREE_CTE} SELECT COALESCE(SUM(CASE WHEN kind = 'memo' THEN 0 ELSE 1 END), 0) AS todo_count, ` +
      "COALESCE(SUM(CASE WHEN kind = 'memo' THEN 1 ELSE 0 END), 0) AS memo_count " +
      'FROM project_items WHERE project_id IN (SELECT id FROM subtree)',
    [id],
  )
  return { todo_count: Number(row?.todo_count ?? 0), memo_count: Number(row?.memo_count ?? 0) }
}
