/// Imports a folder file, or puts the row back when the row is newer.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import { vaultDelete, type VaultFile } from '../vaultBridge'
import { parseFolderFile, type FolderFrontmatter } from '../vaultFiles'
import { writeFolderMeta } from '../vaultFolderWriter'
import { FOLDER_META_NAME, INBOX_PROJECT_UID } from '../vaultNames'
import { msToDbTime, rfc3339ToDbTime } from '../vaultTime'
import { projectDirRel } from '../vaultWriter'
import { fileWins } from './conflictRule'
import { ensureAncestorChain, folderAncestorDirs, wouldCycle } from './folderChain'
import type { ImportBatch } from './importBatch'
import { recordOnly } from './indexRecord'
import { idOfUid, type KnownFolder } from './knownRows'

/// The parent's uid a folder file's path gives; an existing folder keeps its parent when the path
/// would make it its own ancestor.
function parentFromPath(batch: ImportBatch, rel: string, uid: string, existing: KnownFolder | null): string | null {
  const ancestors = folderAncestorDirs(rel)
  if (ancestors.length === 0) return null
  const parent = ensureAncestorChain(batch, ancestors)
  if (existing && parent !== null && wouldCycle(batch.known, uid, parent)) {
    console.warn('[vault] 순환 부모 무시: ' + rel)
    return existing.parentUid
  }
  return parent
}

function folderColumns(front: FolderFrontmatter, parentUid: string | null): SqlValue[] {
  const system = front.system === 'inbox' || front.id === INBOX_PROJECT_UID ? 1 : 0
  return [front.title, front.description ?? null, front.status, front.color ?? null, parentUid, front.sort ?? 0,
    front.collapsed ? 1 : 0, front.card_w ?? null, front.card_h ?? null, system]
}

const FOLDER_ASSIGNMENTS = `name = ?, description = ?, status = ?, color = ?, parent_id = (SELECT id FROM projects WHERE uid = ?),
  sort_order = ?, collapsed = ?, default_card_w = ?, default_card_h = ?, system = ?`

/// The newer row wins: a copy lying elsewhere while the index names the folder's own file is a
/// stray and goes; otherwise the row is written back, which also moves its directory into place.
async function putRowBack(uid: string, rel: string): Promise<void> {
  const id = await idOfUid('projects', uid)
  if (id === null) return
  const expected = `${await projectDirRel(id)}/${FOLDER_META_NAME}`
  const db = await getDb()
  const [other] = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'project' AND rel_path <> ?",
    [uid, rel],
  )
  if (rel !== expected && other) await vaultDelete(rel)
  else await writeFolderMeta(id)
}

export function applyFolderFile(file: VaultFile, batch: ImportBatch): boolean {
  const front = parseFolderFile(file.text)
  const existing = batch.known.folder(front.id)
  if (existing && !fileWins(front.updated, existing.updatedAt)) {
    batch.after(file.rel, () => putRowBack(front.id, file.rel))
    return false
  }
  const updated = rfc3339ToDbTime(front.updated)
  const created = rfc3339ToDbTime(front.created)
  const parentUid = parentFromPath(batch, file.rel, front.id, existing)
  let updatedAt: string | null
  if (existing) {
    updatedAt = updated ?? existing.updatedAt
    batch.execute(`UPDATE projects SET ${FOLDER_ASSIGNMENTS}, updated_at = ? WHERE uid = ?`,
      [...folderColumns(front, parentUid), updatedAt, front.id])
  } else {
    // A file written by hand may carry no times; its modification time stands in for them.
    const fileTime = msToDbTime(file.mtime_ms)
    updatedAt = updated ?? created ?? fileTime
    batch.execute(
      `INSERT INTO projects (name, description, status, color, parent_id, sort_order, collapsed, default_card_w,
       default_card_h, system, uid, created_at, updated_at)
       VALUES (?, ?, ?, ?, (SELECT id FROM projects WHERE uid = ?), ?, ?, ?, ?, ?, ?, ?, ?)`,
      [...folderColumns(front, parentUid), front.id, created ?? updated ?? fileTime, updatedAt],
    )
  }
  recordOnly(batch, file, front.id, 'project')
  batch.known.setFolder(front.id, { parentUid, updatedAt })
  return true
}
