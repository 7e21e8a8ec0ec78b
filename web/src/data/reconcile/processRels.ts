/// Applies a set of changed and vanished vault paths to the database in batches: each batch's rows
/// are read in a few queries and its changes land in one transaction.
import { emit } from '../../host/events'
import { getDb } from '../db'
import { compareNatural } from '../naturalOrder'
import type { VaultFile } from '../vaultBridge'
import { applyAttachmentMeta, applyCardsFile, cardsFileCardUids } from './applySideFiles'
import { applyFolderFile } from './applyFolderFile'
import { applyItemFile, itemFileCardUids } from './applyItemFile'
import { applyTombstone, handleMissing, tombstoneCardUids } from './deletions'
import { classifyRel, KIND_ORDER, type FileClass } from './fileClass'
import { ImportBatch } from './importBatch'
import { KnownRows } from './knownRows'
import { nextTask } from './nextTask'
import { loadPendingLinks, resolvePendingLinks } from './pendingLinks'
import { readEntriesSkippingBad } from './readEntries'

/// Files per batch: few round trips for a whole vault, and a failing batch found by a few halvings.
const BATCH_FILES = 2000
/// The smallest of the batches that start and end a long run of one kind.
const SMALLEST_BATCH_FILES = 250
/// Files parsed ahead in one go.
const PARSE_SLICE = 500

interface FileImport {
  /// Plans the file into the batch; true when it changes the database. Most kinds plan without a
  /// round trip and answer at once, which spares an import a microtask per file.
  apply: (file: VaultFile, batch: ImportBatch) => boolean | Promise<boolean>
  /// The card uids whose rows planning the file needs.
  cardUids: (file: VaultFile) => string[]
  /// Parses the file ahead of its batch and keeps the result for `cardUids` and `apply`.
  parseAhead?: (file: VaultFile) => void
  /// Planning reads nothing but the batch's loaded rows, and the statements change no card row but
  /// the batch's own and no index row but those of its files' uids: such a batch may be planned
  /// while the one before still runs, and the next one while it runs.
  plansOnTop: boolean
}

const noCards = () => []

type ImportKind = Exclude<FileClass, 'other'>

const IMPORTS: Record<ImportKind, FileImport> = {
  folder: { apply: applyFolderFile, cardUids: noCards, plansOnTop: true },
  item: { apply: applyItemFile, cardUids: itemFileCardUids, parseAhead: itemFileCardUids, plansOnTop: true },
  cards: { apply: applyCardsFile, cardUids: cardsFileCardUids, plansOnTop: false },
  'attachment-meta': { apply: applyAttachmentMeta, cardUids: noCards, plansOnTop: false },
  tombstone: { apply: applyTombstone, cardUids: tombstoneCardUids, plansOnTop: false },
}

/// Path segments, counted without splitting the path.
function depth(rel: string): number {
  let segments = 1
  for (let at = rel.indexOf('/'); at >= 0; at = rel.indexOf('/', at + 1)) segments++
  return segments
}

/// Tells the open views that the database changed because of vault files.
export async function notifyUi(): Promise<void> {
  await emit('data-changed', 'vault')
}

interface IndexedFile {
  hash: string | null
  uid: string
}

/// What the batches of one import share.
interface ImportRun {
  known: KnownRows
  /// The paths that may have an index row: those the scan found indexed, or any path (null) without
  /// a scan or once the import writes vault files, which adds rows.
  indexedPaths: ReadonlySet<string> | null
}

async function indexedFiles(files: VaultFile[], indexedPaths: ReadonlySet<string> | null): Promise<Map<string, IndexedFile>> {
  const asked = indexedPaths ? files.filter((file) => indexedPaths.has(file.rel)) : files
  if (asked.length === 0) return new Map()
  const db = await getDb()
  const rows = await db.select<{ rel_path: string; last_hash: string | null; uid: string }>(
    'SELECT rel_path, last_hash, uid FROM vault_index WHERE rel_path IN (SELECT value FROM json_each(?))',
    [JSON.stringify(asked.map((file) => file.rel))],
  )
  return new Map(rows.map((row) => [row.rel_path, { hash: row.last_hash, uid: row.uid }]))
}

/// A batch planned and not sent yet.
interface PlannedBatch {
  kind: ImportKind
  files: VaultFile[]
  batch: ImportBatch
  /// True when a file changes the database.
  changed: boolean
  /// The uids of the index rows planning relied on.
  indexedUids: string[]
}

/// A batch whose rows are on their way.
interface LoadingBatch {
  batch: ImportBatch
  /// The files' index rows by path, once the card rows they need are in the batch's knowledge.
  indexed: Promise<Map<string, IndexedFile>>
  /// The batches below that had not landed when the rows were asked for.
  under: PlannedBatch[]
}

/// Asks for the card rows the files need and their index rows.
function loadRows(kind: ImportKind, files: VaultFile[], batch: ImportBatch, run: ImportRun, under: PlannedBatch[] = []): LoadingBatch {
  // Neither waits for the other.
  const indexed = Promise.all([batch.known.loadItems(files.flatMap(IMPORTS[kind].cardUids)), indexedFiles(files, run.indexedPaths)]).then(
    ([, rows]) => rows,
  )
  // Met by whoever plans the batch; until then it must not count as unhandled.
  indexed.catch(() => undefined)
  return { batch, indexed, under }
}

/// Plans the files into the batch once its rows are in; a file whose planning fails is reported and
/// left out.
async function planFiles(kind: ImportKind, files: VaultFile[], { batch, indexed: loading }: LoadingBatch, run: ImportRun): Promise<PlannedBatch> {
  const { apply } = IMPORTS[kind]
  const indexed = await loading
  let changed = false
  for (const file of files) {
    if (indexed.get(file.rel)?.hash === file.hash) {
      // Already imported, or written by the page itself.
      batch.execute('UPDATE vault_index SET mtime_ms = ?, size = ? WHERE rel_path = ?', [file.mtime_ms, file.size, file.rel])
      continue
    }
    const mark = batch.mark()
    try {
      const planned = apply(file, batch)
      if (typeof planned === 'boolean' ? planned : await planned) changed = true
    } catch (error) {
      batch.rewind(mark)
      console.warn(`[vault] 파일 반영 실패(건너뜀): ${file.rel}`, error)
    }
  }
  if (batch.hasVaultWork) run.indexedPaths = null
  return { kind, files, batch, changed, indexedUids: [...indexed.values()].map(({ uid }) => uid) }
}

/// True when `planned`, whose rows were read while the batches `under` it had not landed, rests on
/// nothing they change: their statements touch no row of a uid they do not hold.
function restsOn(planned: PlannedBatch, under: PlannedBatch[]): boolean {
  return !planned.indexedUids.some((uid) => under.some((below) => below.batch.known.holds(uid)))
}

/// True when a batch of `kind` may be planned while `below` still runs.
function goesOnTop(below: PlannedBatch, kind: ImportKind): boolean {
  // Vault work of the batch below may touch these files' rows, so it goes first.
  return IMPORTS[below.kind].plansOnTop && IMPORTS[kind].plansOnTop && !below.batch.hasVaultWork
}

/// Plans the files into one batch and commits it. Rejects when the batch's statements fail, with
/// nothing of it applied.
async function importFiles(kind: ImportKind, files: VaultFile[], run: ImportRun): Promise<boolean> {
  const batch = await ImportBatch.open(run.known)
  const planned = await planFiles(kind, files, loadRows(kind, files, batch, run), run)
  await planned.batch.commit()
  return planned.changed
}

/// Imports the files as one batch; when it fails, each half on its own.
async function importChunk(kind: ImportKind, files: VaultFile[], run: ImportRun): Promise<boolean> {
  try {
    return await importFiles(kind, files, run)
  } catch (error) {
    return importHalves(kind, files, run, error)
  }
}

/// Imports each half of a failed batch on its own, down to single files, so that a faulty file
/// costs only itself and a few batches, and is reported.
async function importHalves(kind: ImportKind, files: VaultFile[], run: ImportRun, error: unknown): Promise<boolean> {
  if (files.length === 1) {
    console.warn(`[vault] 파일 반영 실패(건너뜀): ${files[0].rel}`, error)
    return false
  }
  const half = Math.ceil(files.length / 2)
  const first = await importChunk(kind, files.slice(0, half), run)
  const second = await importChunk(kind, files.slice(half), run)
  return first || second
}

/// A planned batch whose commit is on its way.
interface Committing {
  planned: PlannedBatch
  /// Whether the batch landed whole, and whether the database changed; a batch that failed has had
  /// its halves imported by then.
  outcome: Promise<{ whole: boolean; changed: boolean }>
}

function commitPlanned(planned: PlannedBatch, run: ImportRun): Committing {
  const outcome = planned.batch.commit().then(
    () => ({ whole: true, changed: planned.changed }),
    async (error: unknown) => ({ whole: false, changed: await importHalves(planned.kind, planned.files, run, error) }),
  )
  return { planned, outcome }
}

interface Slice {
  kind: ImportKind
  rels: string[]
}

/// The sizes of the batches of `count` files of one kind. Each batch runs while the page plans the
/// next, so the database waits for the first one to be read and planned, and the page for the last
/// one to land. A run of more than two full batches therefore starts with a small batch, doubling
/// up to full ones, which sets the database to work early, and ends in batches halving down to a
/// small one, which leaves little to wait for once everything is planned.
function batchSizes(count: number): number[] {
  const tapers = count > 2 * BATCH_FILES
  const sizes: number[] = []
  let rampedTo = tapers ? SMALLEST_BATCH_FILES : BATCH_FILES
  for (let rest = count; rest > 0; rest -= sizes[sizes.length - 1]) {
    const full = Math.min(rampedTo, BATCH_FILES)
    const halved = rest < 2 * SMALLEST_BATCH_FILES ? rest : Math.max(SMALLEST_BATCH_FILES, Math.ceil(rest / 2))
    const size = !tapers || rest > 2 * BATCH_FILES ? full : Math.min(full, halved)
    sizes.push(Math.min(size, rest))
    rampedTo *= 2
  }
  return sizes
}

// The uid a folder directory or card file name carries after its title.
const UID_SUFFIX = /\.[0-9a-z]{16}(?=\/|\.md$)/g

/// The paths in import order (by kind, shallower before deeper, then by name with numbers by value)
/// in batches of one kind. New rows get their ids in this order, which is the order of folders and
/// cards that have no saved one.
function importSlices(rels: string[]): Slice[] {
  // Each path classified, measured and named once, not once per kind and at every comparison of the sort.
  const byKind = new Map<FileClass, { rel: string; depth: number; name: string }[]>(KIND_ORDER.map((kind) => [kind, []]))
  for (const rel of rels) byKind.get(classifyRel(rel))?.push({ rel, depth: depth(rel), name: rel.replace(UID_SUFFIX, '') })
  const slices: Slice[] = []
  for (const kind of KIND_ORDER) {
    const ofKind = (byKind.get(kind) ?? []).sort((a, b) => a.depth - b.depth || compareNatural(a.name, b.name)).map(({ rel }) => rel)
    let start = 0
    for (const size of batchSizes(ofKind.length)) slices.push({ kind, rels: ofKind.slice(start, (start += size)) })
  }
  return slices
}

async function readSlice(slice: Slice): Promise<VaultFile[]> {
  return (await readEntriesSkippingBad(slice.rels)).filter((file): file is VaultFile => Boolean(file))
}

/// What a caller that scanned the vault already knows.
export interface ScanFacts {
  /// The changed paths that had an index row at the scan: the others are planned without asking
  /// for one.
  indexed?: readonly string[]
  /// The import's knowledge, asked for beside the scan.
  known?: Promise<KnownRows>
}

/// True when the database changed.
export async function processRels(changed: string[], missing: string[], { indexed, known: knownAhead }: ScanFacts = {}): Promise<boolean> {
  // Nothing to import and no link waiting: no rows to load either.
  if (changed.length + missing.length === 0 && (await loadPendingLinks()).length === 0) return false
  const slices = importSlices(changed)
  const reads = new Map<number, Promise<VaultFile[]>>()
  const readAt = (index: number): Promise<VaultFile[]> => {
    let read = reads.get(index)
    if (!read) {
      read = index < slices.length ? readSlice(slices[index]) : Promise.resolve([])
      reads.set(index, read)
    }
    return read
  }
  const firstRead = slices.length > 0 ? readAt(0) : null
  // The second slice is read beside the first, as every later one is read while the one before is
  // planned: nothing of a batch touches a file before its commit.
  void readAt(1)
  const [known] = await Promise.all([knownAhead ?? KnownRows.load(), firstRead])
  const run: ImportRun = { known, indexedPaths: indexed ? new Set(indexed) : null }
  let dbChanged = false
  // Each batch is planned while the one before runs in the shell. It is sent at once, named as
  // following that one, so that the shell runs it only behind that one's landing whatever order the
  // transport delivers them in; when the shell refuses it, it is sent again once that one has
  // landed. The next batch's rows and the files after it are asked for before, so that the shell
  // answers them while the page waits.
  let running: Committing | null = null
  let loading: Promise<LoadingBatch> | null = null
  for (let at = 0; at < slices.length; at++) {
    const { kind } = slices[at]
    const files = await readAt(at)
    reads.delete(at)
    if (running && !goesOnTop(running.planned, kind)) {
      if ((await running.outcome).changed) dbChanged = true
      running = null
    }
    const below: Committing | null = running
    const under = below ? [below.planned] : []
    const rows: LoadingBatch = (await loading) ?? loadRows(kind, files, below ? ImportBatch.onTopOf(below.planned.batch) : await ImportBatch.open(known), run, under)
    loading = null
    // A failed load is met again by the import of the batch on its own.
    let planned: PlannedBatch | null = await planFiles(kind, files, rows, run).catch(() => null)
    // The shell reads the next files while the page plans these.
    void readAt(at + 1)
    const next: Slice | undefined = slices[at + 1]
    if (planned && next && goesOnTop(planned, next.kind)) {
      // The next files are parsed and their rows asked for as soon as they are in, while the batch
      // below or this one runs.
      const onTop = ImportBatch.onTopOf(planned.batch)
      const underNext: PlannedBatch[] = [...under, planned]
      const { parseAhead } = IMPORTS[next.kind]
      loading = readAt(at + 1).then(async (nextFiles) => {
        if (parseAhead) {
          // In slices, each in a task of its own, so that this batch goes out first and the landing
          // of the one below is heard at once.
          for (let from = 0; from < nextFiles.length; from += PARSE_SLICE) {
            await nextTask()
            for (let index = from; index < Math.min(from + PARSE_SLICE, nextFiles.length); index++) parseAhead(nextFiles[index])
          }
        }
        return loadRows(next.kind, nextFiles, onTop, run, underNext)
      })
      // A failed read is met by the next turn, which reads the same files.
      loading.catch(() => undefined)
      // No vault work of these batches can change the files after them.
      void readAt(at + 2)
    }
    if (below) {
      // What a planned batch rests on is settled by its planning. When nothing below can make it
      // wrong, it is packed and sent while the batch below runs: the shell takes it up as soon as
      // that one has landed. Otherwise it goes, and its files are imported on their own.
      const rests = planned !== null && restsOn(planned, rows.under)
      if (planned && rests) {
        planned.batch.pack()
        planned.batch.sendEarly()
      }
      const { whole, changed: belowChanged } = await below.outcome
      if (belowChanged) dbChanged = true
      if (!whole || !rests) {
        planned = null
        loading = null
      }
    }
    running = null
    if (planned) running = commitPlanned(planned, run)
    else if (await importChunk(kind, files, run)) dbChanged = true
  }
  if (running && (await running.outcome).changed) dbChanged = true
  for (const rel of missing) {
    try {
      const batch = await ImportBatch.open(known)
      if (await handleMissing(rel, batch)) dbChanged = true
      await batch.commit()
    } catch (error) {
      console.warn(`[vault] 삭제 반영 실패(건너뜀): ${rel}`, error)
    }
  }
  try {
    if (await resolvePendingLinks(known)) dbChanged = true
  } catch (error) {
    console.warn('[vault] 펜딩 연결 해소 실패 (다음 reconcile에서 재시도):', error)
  }
  return dbChanged
}
