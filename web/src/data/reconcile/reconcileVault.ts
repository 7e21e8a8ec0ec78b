/// The full reconciliation: scan the vault, import what changed, heal folder parents, write back
/// rows that have no file.
import { getDb } from '../db'
import { vaultPruneEmptyDirs, vaultScan } from '../vaultBridge'
import { writeFolderMeta } from '../vaultFolderWriter'
import { isConflictArtifact } from '../vaultNames'
import { writeItemFile } from '../vaultWriter'
import { classifyRel, EPOCH_DB_TIME } from './fileClass'
import { healFolderParents } from './healFolderParents'
import { notifyUi, processRels } from './processRels'

/// `imported` is called once the vault's changes are in the database (at once when there are none);
/// writing back rows without files and pruning empty folders follow.
export async function reconcileVault(imported: () => void = () => undefined): Promise<void> {
  // The page's timeline (and the benchmark) shows the reconciliation as the measure "vault-reconcile".
  const started = performance.now()
  const db = await getDb()
  // Neither waits for the other.
  const [scanned, indexRows] = await Promise.all([
    vaultScan(),
    db.select<{ rel_path: string; mtime_ms: number; size: number }>('SELECT rel_path, mtime_ms, size FROM vault_index'),
  ])
  const indexed = new Map(indexRows.map((row) => [row.rel_path, row]))
  const changed = scanned
    .filter((entry) => classifyRel(entry.rel) !== 'other' && !isConflictArtifact(entry.rel))
    .filter((entry) => {
      const row = indexed.get(entry.rel)
      return !row || row.mtime_ms !== entry.mtime_ms || row.size !== entry.size
    })
    .map((entry) => entry.rel)
  const present = new Set(scanned.map((entry) => entry.rel))
  const missing = indexRows.map((row) => row.rel_path).filter((rel) => !present.has(rel))

  if (changed.length + missing.length === 0) imported()
  const importChanged = await processRels(changed, missing)
  const healed = await healFolderParents()
  imported()

  // Folders first, then cards; writing a folder's file changes no card's index rows, so one query
  // finds both.
  const unexported = await db.select<{ kind: 'folder' | 'item'; id: number }>(
    `SELECT 'folder' AS kind, id FROM projects WHERE updated_at <> ? AND NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = projects.uid AND v.entity_type = 'project')
     UNION ALL SELECT 'item' AS kind, id FROM project_items WHERE NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = project_items.uid AND v.entity_type = 'item') ORDER BY kind, id`,
    [EPOCH_DB_TIME],
  )
  for (const { kind, id } of unexported) await (kind === 'folder' ? writeFolderMeta(id) : writeItemFile(id))
  await vaultPruneEmptyDirs().catch(() => 0)

  if (importChanged || healed) await notifyUi()
  const exported = unexported.length
  if (changed.length + missing.length + exported > 0) {
    console.info(`[vault] reconcile: 변경 ${changed.length}, 누락 ${missing.length}, 재export ${exported}`)
  }
  performance.measure('vault-reconcile', { start: started })
}
