/// Folder rows for the directories of a path: existing folders found by the uid in the directory
/// name, placeholders planned for the ones whose folder file has not been read yet.
import { uidFromFolderDirName } from '../vaultNames'
import { EPOCH_DB_TIME } from './fileClass'
import type { ImportBatch } from './importBatch'
import type { KnownRows } from './knownRows'

const MAX_ANCESTOR_STEPS = 200

/// The uid of the last directory with a uid (null for none); directories without a uid are skipped.
/// Rows of the batch name folders by uid, so a placeholder planned here is found by later statements.
export function ensureAncestorChain(batch: ImportBatch, dirNames: string[]): string | null {
  let parent: string | null = null
  for (const name of dirNames) {
    const uid = uidFromFolderDirName(name)
    if (uid === null) continue
    if (!batch.known.folder(uid)) {
      batch.execute(
        `INSERT INTO projects (uid, name, parent_id, created_at, updated_at)
         SELECT ?, ?, (SELECT id FROM projects WHERE uid = ?), ?, ? WHERE NOT EXISTS (SELECT 1 FROM projects WHERE uid = ?)`,
        [uid, name.slice(0, -(uid.length + 1)), parent, EPOCH_DB_TIME, EPOCH_DB_TIME, uid],
      )
      batch.known.setFolder(uid, { parentUid: parent, updatedAt: EPOCH_DB_TIME })
    }
    parent = uid
  }
  return parent
}

/// True when the folder is the candidate parent or one of its ancestors.
export function wouldCycle(known: KnownRows, folderUid: string, parentUid: string): boolean {
  let current: string | null = parentUid
  for (let step = 0; current !== null && step < MAX_ANCESTOR_STEPS; step++) {
    if (current === folderUid) return true
    current = known.folder(current)?.parentUid ?? null
  }
  return false
}

/// The directory names above a folder file's own directory: "notes/a/b/_folder.md" gives ["a"].
export function folderAncestorDirs(rel: string): string[] {
  return rel.split('/').slice(1, -2)
}
