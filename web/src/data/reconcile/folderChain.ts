/// Folder rows for the directories of a path: existing folders found by the uid in the directory
/// name, placeholders made for the ones whose folder file has not been read yet.
import { getDb } from '../db'
import { uidFromFolderDirName } from '../vaultNames'
import { EPOCH_DB_TIME } from './fileClass'

const MAX_ANCESTOR_STEPS = 200

/// The folder id of the last directory with a uid (null for none); directories without a uid are
/// skipped.
export async function ensureAncestorChain(dirNames: string[]): Promise<number | null> {
  const db = await getDb()
  let parent: number | null = null
  for (const name of dirNames) {
    const uid = uidFromFolderDirName(name)
    if (uid === null) continue
    const [row] = await db.select<{ id: number }>('SELECT id FROM projects WHERE uid = ?', [uid])
    if (row) {
      parent = row.id
      continue
    }
    const result = await db.execute(
      'INSERT INTO projects (uid, name, parent_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?)',
      [uid, name.slice(0, -(uid.length + 1)), parent, EPOCH_DB_TIME, EPOCH_DB_TIME],
    )
    if (!result.lastInsertId) return null
    parent = result.lastInsertId
  }
  return parent
}

/// True when the folder is the candidate parent or one of its ancestors.
export async function wouldCycle(folderId: number, parentId: number): Promise<boolean> {
  const db = await getDb()
  let current: number | null = parentId
  for (let step = 0; current !== null && step < MAX_ANCESTOR_STEPS; step++) {
    if (current === folderId) return true
    const [row]: { parent_id: number | null }[] = await db.select<{ parent_id: number | null }>(
      'SELECT parent_id FROM projects WHERE id = ?',
      [current],
    )
    current = row ? row.parent_id : null
  }
  return false
}

/// The directory names above a folder file's own directory: "notes/a/b/_folder.md" gives ["a"].
export function folderAncestorDirs(rel: string): string[] {
  return rel.split('/').slice(1, -2)
}
