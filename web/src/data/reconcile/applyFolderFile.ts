/// Imports a folder file, or puts the row back when the row is newer.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import type { Row } from '../rows/rowMappers'
import { vaultDelete, type VaultFile } from '../vaultBridge'
import { parseFolderFile, type FolderFrontmatter } from '../vaultFiles'
import { writeFolderMeta } from '../vaultFolderWriter'
import { FOLDER_META_NAME, INBOX_PROJECT_UID } from '../vaultNames'
import { rfc3339ToDbTime } from '../vaultTime'
import { projectDirRel } from '../vaultWriter'
import { fileWins } from './conflictRule'
import { ensureAncestorChain, folderAncestorDirs, wouldCycle } from './folderChain'
import { recordOnly } from './indexRecord'

/// The parent a folder file's path gives; an existing folder keeps its parent when the path would
/// make it its own ancestor.
export async function parentFromPath(rel: string, row: Row | null): Promise<number | null> {
  const ancestors = folderAncestorDirs(rel)
  if (ancestors.length === 0) return null
  const parent = await ensureAncestorChain(ancestors)
  if (row && parent !== null && (await wouldCycle(Number(row.id), parent))) {
    console.warn('[vault] 순환 부모 무시: ' + rel)
    return (row.parent_id as number | null) ?? null
  }
  return parent
}

function folderColumns(front: FolderFrontmatter, parentId: number | null): SqlValue[] {
  const system = front.system === 'inbox' || front.id === INBOX_PROJECT_UID ? 1 : 0
  return [front.title, front.description ?? null, front.status, front.color ?? null, parentId, front.sort ?? 0,
    front.collapsed ? 1 : 0, front.card_w ?? null, front.card_h ?? null, system]
}

export async function applyFolderFile(file: VaultFile, hash: string): Promise<boolean> {
  const front = parseFolderFile(file.text)
  const db = await getDb()
  const [row] = await db.select<Row>('SELECT * FROM projects WHERE uid = ?', [front.id])
  if (row && !fileWins(front.updated, row.updated_at)) {
    const expected = `${await projectDirRel(Number(row.id))}/${FOLDER_META_NAME}`
    const [other] = await db.select<{ rel_path: string }>(
      "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'project' AND rel_path <> ?",
      [front.id, file.rel],
    )
    if (file.rel !== expected && other) await vaultDelete(file.rel)
    else await writeFolderMeta(Number(row.id))
    return false
  }
  const updated = rfc3339ToDbTime(front.updated)
  const created = rfc3339ToDbTime(front.created)
  if (row) {
    const parentId = await parentFromPath(file.rel, row)
    await db.execute(
      `UPDATE projects SET name = ?, description = ?, status = ?, color = ?, parent_id = ?, sort_order = ?, collapsed = ?,
       default_card_w = ?, default_card_h = ?, system = ?, updated_at = ? WHERE id = ?`,
      [...folderColumns(front, parentId), updated ?? (row.updated_at as string), row.id as number],
    )
  } else {
    const parentId = await parentFromPath(file.rel, null)
    await db.execute(
      `INSERT INTO projects (name, description, status, color, parent_id, sort_order, collapsed, default_card_w,
       default_card_h, system, uid, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      [...folderColumns(front, parentId), front.id, created ?? updated, updated ?? created],
    )
  }
  await recordOnly(file, front.id, 'project', hash)
  return true
}
