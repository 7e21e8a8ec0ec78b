/// Dependency edges (inside one folder) and cross-folder links of the data facade.
import { getDb } from '../db'
import { wouldCreateDepCycle } from '../folderGraph'
import { localSecondsText, nowIso } from '../localTime'
import { listProjectDeps, pruneOrphanCrossPositions } from '../rows/queries'
import type { DepObject } from '../rows/rowMappers'
import { safeVault, writeItemFile } from '../vaultWriter'
import { notFound } from '../dataError'

async function folderOf(itemId: number): Promise<number | null> {
  const db = await getDb()
  const [row] = await db.select<{ project_id: number }>('SELECT project_id FROM project_items WHERE id = ?', [itemId])
  return row ? row.project_id : null
}

async function linkExists(table: 'project_item_deps' | 'cross_project_links', from: number, to: number): Promise<boolean> {
  const db = await getDb()
  const rows = await db.select(`SELECT 1 FROM ${table} WHERE from_item_id = ? AND to_item_id = ?`, [from, to])
  return rows.length > 0
}

async function insertLink(table: 'project_item_deps' | 'cross_project_links', from: number, to: number): Promise<DepObject> {
  const db = await getDb()
  const result = await db.execute(`INSERT INTO ${table} (from_item_id, to_item_id, created_at) VALUES (?, ?, ?)`, [from, to, localSecondsText(new Date())])
  await safeVault(() => writeItemFile(to))
  return { id: result.lastInsertId, from_item_id: from, to_item_id: to }
}

async function deleteLink(table: 'project_item_deps' | 'cross_project_links', from: number, to: number): Promise<boolean> {
  const db = await getDb()
  const result = await db.execute(`DELETE FROM ${table} WHERE from_item_id = ? AND to_item_id = ?`, [from, to])
  return result.rowsAffected > 0
}

/// Makes the target card depend on the source card; both lie in one folder and no cycle may form.
export async function addProjectDep(targetId: number, sourceId: number): Promise<DepObject> {
  if (targetId === sourceId) throw new Error('An item cannot depend on itself')
  const [targetFolder, sourceFolder] = [await folderOf(targetId), await folderOf(sourceId)]
  if (targetFolder === null || sourceFolder === null) throw notFound('Item')
  if (targetFolder !== sourceFolder) throw new Error('Items must belong to the same project')
  if (wouldCreateDepCycle(await listProjectDeps(targetFolder), sourceId, targetId)) throw new Error('Dependency would create a cycle')
  if (await linkExists('project_item_deps', sourceId, targetId)) throw new Error('Dependency already exists')
  return insertLink('project_item_deps', sourceId, targetId)
}

export async function removeProjectDep(targetId: number, sourceId: number): Promise<void> {
  if (!(await deleteLink('project_item_deps', sourceId, targetId))) throw notFound('Dependency')
  await safeVault(() => writeItemFile(targetId))
}

/// Links two cards of different folders.
export async function addCrossLink(sourceId: number, targetId: number): Promise<DepObject> {
  if (sourceId === targetId) throw new Error('자기 자신과는 연결할 수 없습니다')
  const [sourceFolder, targetFolder] = [await folderOf(sourceId), await folderOf(targetId)]
  if (sourceFolder === null || targetFolder === null) throw notFound('Item')
  if (sourceFolder === targetFolder) throw new Error('같은 폴더의 카드는 일반 연결을 사용하세요')
  if (await linkExists('cross_project_links', sourceId, targetId)) throw new Error('이미 연결되어 있습니다')
  return insertLink('cross_project_links', sourceId, targetId)
}

export async function removeCrossLink(sourceId: number, targetId: number): Promise<void> {
  if (!(await deleteLink('cross_project_links', sourceId, targetId))) throw new Error('연결을 찾을 수 없습니다')
  await pruneOrphanCrossPositions()
  await safeVault(() => writeItemFile(targetId))
}

/// Where a card of another folder sits on this folder's board; view state, never in the vault.
export async function upsertCrossLinkPosition(projectId: number, itemId: number, x: number, y: number): Promise<void> {
  const db = await getDb()
  await db.execute(
    'INSERT INTO cross_link_positions (project_id, item_id, pos_x, pos_y, updated_at) VALUES (?, ?, ?, ?, ?) ' +
      'ON CONFLICT(project_id, item_id) DO UPDATE SET pos_x = excluded.pos_x, pos_y = excluded.pos_y, updated_at = excluded.updated_at',
    [projectId, itemId, x, y, nowIso()],
  )
}
