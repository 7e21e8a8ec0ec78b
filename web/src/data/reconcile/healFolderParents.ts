/// Brings each folder's parent in the database and its directory's place in the vault together.
import { getDb } from '../db'
import { vaultRead } from '../vaultBridge'
import { parseFolderFile } from '../vaultFiles'
import { writeFolderMeta } from '../vaultFolderWriter'
import { dbTimeToMs, folderHealDirection, rfc3339ToMs } from '../vaultTime'
import { safeVault } from '../vaultWriter'
import { ensureAncestorChain, folderAncestorDirs, wouldCycle } from './folderChain'
import { ImportBatch } from './importBatch'
import { FOLDER_COLUMNS, FOLDER_TABLES, KnownRows, type FolderRow } from './knownRows'

interface IndexedFolder extends FolderRow {
  rel_path: string
  id: number
}

const depthOf = (rel: string) => rel.split('/').length

async function folderFileMs(rel: string): Promise<number> {
  try {
    const text = await vaultRead(rel)
    return text === null ? 0 : (rfc3339ToMs(parseFolderFile(text).updated) ?? 0)
  } catch {
    return 0
  }
}

/// Every folder with its folder file's path, as `healFolderParents` works on them.
export type HealRows = (FolderRow & { rel_path: string | null; id: number })[]

/// The folders and their folder files: the import's knowledge and the folders to heal in one query.
export async function loadHealRows(): Promise<HealRows> {
  const db = await getDb()
  return db.select<HealRows[number]>(
    `SELECT ${FOLDER_COLUMNS}, p.id, v.rel_path FROM ${FOLDER_TABLES}
     LEFT JOIN vault_index v ON v.uid = p.uid AND v.entity_type = 'project' ORDER BY v.rel_path`,
  )
}

/// True when a folder's parent in the database was changed to the one its path gives. `rows` are
/// those of `loadHealRows`, read after the last change to folders or the vault index.
export async function healFolderParents(rows: HealRows): Promise<boolean> {
  const folders = rows
    .filter((row): row is IndexedFolder => row.rel_path !== null)
    .sort((a, b) => depthOf(a.rel_path) - depthOf(b.rel_path))
  const batch = await ImportBatch.open(KnownRows.ofFolders(rows))
  let pathToDb = 0
  let dbToPath = 0
  for (const folder of folders) {
    const ancestors = folderAncestorDirs(folder.rel_path)
    const pathParent = ancestors.length === 0 ? null : ensureAncestorChain(batch, ancestors)
    if (pathParent === folder.parent_uid) continue
    const rowMs = dbTimeToMs(folder.updated_at) ?? 0
    if (folderHealDirection(rowMs, await folderFileMs(folder.rel_path)) === 'db') {
      batch.after(folder.rel_path, () => safeVault(() => writeFolderMeta(folder.id)))
      dbToPath++
      continue
    }
    if (pathParent !== null && wouldCycle(batch.known, folder.uid, pathParent)) {
      console.warn('[vault] 부모 교정 건너뜀(순환): ' + folder.rel_path)
      continue
    }
    batch.execute('UPDATE projects SET parent_id = (SELECT id FROM projects WHERE uid = ?) WHERE id = ?', [pathParent, folder.id])
    batch.known.setFolder(folder.uid, { parentUid: pathParent, updatedAt: folder.updated_at })
    pathToDb++
  }
  await batch.commit()
  if (pathToDb + dbToPath > 0) console.info(`[vault] 폴더 계층 치유: 경로→DB ${pathToDb}건, DB→경로 ${dbToPath}건`)
  return pathToDb > 0
}
