/// The folder side of the vault writer: folder files, directory moves when a folder gets a new name
/// or parent, and the removal of a deleted folder's subtree.
import { getDb } from './db'
import { SUBTREE_CTE } from './rows/queries'
import { numberOrNull, textOrNull, type Row } from './rows/rowMappers'
import { emitVaultChanged, vaultDelete, vaultDeleteDir, vaultRead, vaultRename, vaultWrite } from './vaultBridge'
import { serializeFolderFile, type FolderStatus } from './vaultFiles'
import { deleteIndexBelow, deleteIndexed, indexedRelsBelow, indexRelByUid, renameIndexPrefix, writeIndexed } from './vaultIndex'
import { cardsRel, FOLDER_META_NAME, swapRelPrefix } from './vaultNames'
import { dbTimeToRfc3339 } from './vaultTime'
import { clearTombstone, projectDirRel, writeTombstone } from './vaultWriter'

/// What a folder's deletion must remove from the vault, captured before the rows go.
export interface ProjectSubtree {
  dir: string
  projectUids: string[]
  itemUids: string[]
}

const FOLDER_STATUSES: readonly FolderStatus[] = ['active', 'done', 'archived']

function folderFileText(row: Row): string {
  return serializeFolderFile({
    id: String(row.uid),
    title: String(row.name ?? ''),
    description: textOrNull(row.description),
    status: FOLDER_STATUSES.includes(row.status as FolderStatus) ? (row.status as FolderStatus) : 'active',
    color: textOrNull(row.color),
    sort: Number(row.sort_order ?? 0),
    collapsed: row.collapsed ? true : undefined,
    card_w: numberOrNull(row.default_card_w),
    card_h: numberOrNull(row.default_card_h),
    system: row.system ? 'inbox' : undefined,
    created: dbTimeToRfc3339(textOrNull(row.created_at)),
    updated: dbTimeToRfc3339(textOrNull(row.updated_at)),
  })
}

/// Writes the folder's file, first moving its directory (its whole subtree) when the folder's path
/// changed; nothing for a folder that no longer exists.
export async function writeFolderMeta(projectId: number): Promise<void> {
  const db = await getDb()
  const [row] = await db.select<Row>('SELECT * FROM projects WHERE id = ?', [projectId])
  if (!row) return
  const uid = String(row.uid ?? '')
  if (!uid) throw new Error(`Project ${projectId} has no uid`)
  const dir = await projectDirRel(projectId)
  const previousFile = await indexRelByUid(uid, 'project')
  const suffix = '/' + FOLDER_META_NAME
  const previousDir = previousFile?.endsWith(suffix) ? previousFile.slice(0, -suffix.length) : null
  if (previousDir !== null && previousDir !== dir) {
    try {
      await vaultRename(previousDir, dir)
    } catch (error) {
      console.warn(`[vault] 폴더 rename 실패 — 파일 단위 이동 폴백 (${previousDir} → ${dir}):`, error)
      await moveDirByFiles(previousDir, dir)
    }
    await renameIndexPrefix(previousDir, dir)
    await emitRenamedSubtree(previousDir, dir)
  }
  await writeIndexed(dir + suffix, uid, 'project', folderFileText(row))
  if (previousFile === null) await clearTombstone(uid)
}

/// Moves the indexed files below the old directory one by one; a file that fails stays behind.
export async function moveDirByFiles(oldDir: string, newDir: string): Promise<void> {
  for (const rel of await indexedRelsBelow(oldDir)) {
    const target = swapRelPrefix(oldDir, newDir, rel)
    try {
      const text = await vaultRead(rel)
      if (text === null) continue
      await vaultWrite(target, text)
      await vaultDelete(rel)
    } catch (error) {
      console.warn(`[vault] 폴백 이동 실패 (${rel} → ${target}):`, error)
    }
  }
}

/// Announces a moved directory: one "vault-changed" with every old path, then every new path.
export async function emitRenamedSubtree(oldDir: string, newDir: string): Promise<void> {
  const moved = await indexedRelsBelow(newDir)
  emitVaultChanged([...moved.map((rel) => swapRelPrefix(newDir, oldDir, rel)), ...moved])
}

/// The folder's directory and the uids of it, its sub-folders and all their cards; null when the
/// folder does not exist.
export async function captureProjectSubtree(projectId: number): Promise<ProjectSubtree | null> {
  const db = await getDb()
  const folders = await db.select<{ uid: string | null }>(
    `${SUBTREE_CTE} SELECT p.uid FROM projects p JOIN subtree s ON s.id = p.id ORDER BY p.id`,
    [projectId],
  )
  if (folders.length === 0) return null
  const items = await db.select<{ uid: string | null }>(
    `${SUBTREE_CTE} SELECT i.uid FROM project_items i JOIN subtree s ON s.id = i.project_id ORDER BY i.id`,
    [projectId],
  )
  const uids = (rows: { uid: string | null }[]) => rows.flatMap((row) => (row.uid ? [row.uid] : []))
  return { dir: await projectDirRel(projectId), projectUids: uids(folders), itemUids: uids(items) }
}

/// Writes a tombstone for every folder and card of a deleted folder, then removes its directory, its
/// cards' search-card files and their index rows; tombstones first, as for a single card.
export async function deleteProjectFiles(subtree: ProjectSubtree): Promise<void> {
  for (const uid of subtree.itemUids) await writeTombstone(uid, 'item')
  for (const uid of subtree.projectUids) await writeTombstone(uid, 'project')
  await vaultDeleteDir(subtree.dir)
  await deleteIndexBelow(subtree.dir)
  for (const uid of subtree.itemUids) await deleteIndexed(cardsRel(uid))
}
