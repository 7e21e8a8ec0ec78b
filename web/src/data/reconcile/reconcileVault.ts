/// The full reconciliation: scan the vault, import what changed, heal folder parents, write back
/// rows that have no file.
import type { Database } from '../../host/sql'
import { getDb } from '../db'
import { vaultPruneEmptyDirs, vaultScanChanges } from '../vaultBridge'
import { writeFolderMeta } from '../vaultFolderWriter'
import { isConflictArtifact } from '../vaultNames'
import { writeItemFile } from '../vaultWriter'
import { classifyRel, EPOCH_DB_TIME } from './fileClass'
import { healFolderParents, loadHealRows } from './healFolderParents'
import { KnownRows } from './knownRows'
import { loadPendingLinks } from './pendingLinks'
import { notifyUi, processRels } from './processRels'

interface Unexported {
  kind: 'folder' | 'item'
  id: number
}

/// Of the files that differ from the index, those the reconciliation imports.
function importable(changed: string[]): string[] {
  return changed.filter((rel) => classifyRel(rel) !== 'other' && !isConflictArtifact(rel))
}

/// Folders first, then cards; writing a folder's file changes no card's index rows, so one query
/// finds both.
function selectUnexported(db: Database): Promise<Unexported[]> {
  return db.select<Unexported>(
    `SELECT 'folder' AS kind, id FROM projects WHERE updated_at <> ? AND NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = projects.uid AND v.entity_type = 'project')
     UNION ALL SELECT 'item' AS kind, id FROM project_items WHERE NOT EXISTS
     (SELECT 1 FROM vault_index v WHERE v.uid = project_items.uid AND v.entity_type = 'item') ORDER BY kind, id`,
    [EPOCH_DB_TIME],
  )
}

/// `imported` is called once the vault's changes are in the database (at once when there are none);
/// writing back rows without files and pruning empty folders follow.
export async function reconcileVault(imported: () => void = () => undefined): Promise<void> {
  // The page's timeline (and the benchmark) shows the reconciliation as the measure "vault-reconcile".
  const started = performance.now()
  // The shell compares the scan with the vault index of the database loaded here.
  const db = await getDb()
  const scanning = vaultScanChanges()
  // Asked for beside the scan, as an import needs it first; with nothing to import it goes unused.
  const known = KnownRows.load()
  known.catch(() => undefined)
  const scan = await scanning
  const changed = importable(scan.changed)
  const missing = scan.missing
  const nothingToImport = changed.length + missing.length === 0
  if (nothingToImport) imported()
  // With nothing to import, the folders and the rows without files are read beside the pending
  // links: the import then returns at once, without a statement.
  const [pending, healRowsAhead, unexportedAhead] = nothingToImport
    ? await Promise.all([loadPendingLinks(), loadHealRows(), selectUnexported(db)])
    : [null, null, null]
  const importChanged = await processRels(changed, missing, { indexed: scan.indexed, known })
  const untouched = pending !== null && pending.length === 0

  // Healing adds only placeholder folders, which are never exported, and changes no index row's
  // uid, so the rows without files do not depend on it.
  const healRows = untouched && healRowsAhead ? Promise.resolve(healRowsAhead) : loadHealRows()
  const unexporting = untouched && unexportedAhead ? Promise.resolve(unexportedAhead) : selectUnexported(db)
  const [healed, unexported] = await Promise.all([healRows.then(healFolderParents), unexporting])
  // The last steps: empty folders pruned and, when rows changed, the views told.
  const finish = () => Promise.all([vaultPruneEmptyDirs().catch(() => 0), importChanged || healed ? notifyUi() : null])
  // With nothing to write back, they go out before the release, so that the views' reads the
  // release starts wait behind them in the shell and not the other way round.
  const finishing = unexported.length === 0 ? finish() : null
  imported()
  for (const { kind, id } of unexported) await (kind === 'folder' ? writeFolderMeta(id) : writeItemFile(id))
  await (finishing ?? finish())
  const exported = unexported.length
  if (changed.length + missing.length + exported > 0) {
    console.info(`[vault] reconcile: 변경 ${changed.length}, 누락 ${missing.length}, 재export ${exported}`)
  }
  performance.measure('vault-reconcile', { start: started })
}
