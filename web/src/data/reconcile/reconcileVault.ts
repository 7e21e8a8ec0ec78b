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
  const scanned = await vaultScan()
  const db = await getDb()
  const indexRows = await db.select<{ rel_path: string; mtime_ms: number; size: number }>(
    'SELECT rel_path, mtime_ms, size FROM vault_index',
  )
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

  const folders = await db.select<{ id: number }>(
    `SELECT id FROM projects WHERE updated_at <> ? AND NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = projects.uid AND v.entity_type = 'project') ORDER BY id`,
    [EPOCH_DB_TIME],
  )
  for (const { id } of folders) await writeFolderMeta(id)
  const items = await db.select<{ id: number }>(
    `SELECT id FROM project_items WHERE NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = project_items.uid AND v.entity_type = 'item') ORDER BY id`,
  )
  for (const { id } of items) await writeItemFile(id)
  await vaultPruneEmptyDirs().catch(() => 0)

  if (importChanged || healed) await notifyUi()
  const exported = folders.length + items.length
  if (changed.length + missing.length + exported > 0) {
    console.info(`[vault] reconcile: 변경 ${changed.length}, 누락 ${missing.length}, 재export ${exported}`)
  }
  performance.measure('vault-reconcile', { start: started })
}
