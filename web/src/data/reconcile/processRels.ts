/// Applies a set of changed and vanished vault paths to the database in batches: each batch's rows
/// are read in a few queries and its changes land in one transaction.
import { emit } from '../../host/events'
import { getDb } from '../db'
import type { VaultFile } from '../vaultBridge'
import { applyAttachmentMeta, applyCardsFile, cardsFileCardUids } from './applySideFiles'
import { applyFolderFile } from './applyFolderFile'
import { applyItemFile, itemFileCardUids } from './applyItemFile'
import { applyTombstone, handleMissing, tombstoneCardUids } from './deletions'
import { classifyRel, KIND_ORDER, type FileClass } from './fileClass'
import { ImportBatch } from './importBatch'
import { KnownRows } from './knownRows'
import { loadPendingLinks, resolvePendingLinks } from './pendingLinks'
import { readEntriesSkippingBad } from './readEntries'

/// Files per batch: few round trips for a whole vault, and a failing batch found by a few halvings.
const BATCH_FILES = 2000

interface FileImport {
  /// Plans the file into the batch; true when it changes the database. Most kinds plan without a
  /// round trip and answer at once, which spares an import a microtask per file.
  apply: (file: VaultFile, batch: ImportBatch) => boolean | Promise<boolean>
  /// The card uids whose rows planning the file needs.
  cardUids: (file: VaultFile) => string[]
  /// Parses the file ahead of its batch and keeps the result for `cardUids` and `apply`.
  parseAhead?: (file: VaultFile) => void
}

const noCards = () => []

type ImportKind = Exclude<FileClass, 'other'>

const IMPORTS: Record<ImportKind, FileImport> = {
  folder: { apply: applyFolderFile, cardUids: noCards },
  item: { apply: applyItemFile, cardUids: itemFileCardUids, parseAhead: itemFileCardUids },
  cards: { apply: applyCardsFile, cardUids: cardsFileCardUids },
  'attachment-meta': { apply: applyAttachmentMeta, cardUids: noCards },
  tombstone: { apply: applyTombstone, cardUids: tombstoneCardUids },
}

const depth = (rel: string) => rel.split('/').length

/// Tells the open views that the database changed because of vault files.
export async function notifyUi(): Promise<void> {
  await emit('data-changed', 'vault')
}

async function indexedHashes(files: VaultFile[]): Promise<Map<string, string | null>> {
  const db = await getDb()
  const rows = await db.select<{ rel_path: string; last_hash: string | null }>(
    'SELECT rel_path, last_hash FROM vault_index WHERE rel_path IN (SELECT value FROM json_each(?))',
    [JSON.stringify(files.map((file) => file.rel))],
  )
  return new Map(rows.map((row) => [row.rel_path, row.last_hash]))
}

/// Work on the next batch fitted into this batch's waits, so that shell and page work side by side.
interface Lookahead {
  /// Called once the batch's rows are in: the shell reads the next files while the page plans.
  read(): void
  /// Called once the batch's statements are on their way: the page parses the next files meanwhile.
  parse(): void
}

const NO_LOOKAHEAD: Lookahead = { read: () => undefined, parse: () => undefined }

/// Plans the files into one batch and commits it; a file whose planning fails is reported and left
/// out. Rejects when the batch's statements fail, with nothing of it applied.
async function importFiles(kind: ImportKind, files: VaultFile[], known: KnownRows, ahead: Lookahead): Promise<boolean> {
  const { apply, cardUids } = IMPORTS[kind]
  const batch = await ImportBatch.open(known)
  // Neither waits for the other.
  const [, indexed] = await Promise.all([batch.known.loadItems(files.flatMap(cardUids)), indexedHashes(files)])
  ahead.read()
  let changed = false
  for (const file of files) {
    if (indexed.get(file.rel) === file.hash) {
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
  await batch.commit(ahead.parse)
  return changed
}

/// Imports the files as one batch; when it fails, each half on its own, down to single files, so
/// that a faulty file costs only itself and a few batches, and is reported.
async function importChunk(kind: ImportKind, files: VaultFile[], known: KnownRows, ahead: Lookahead = NO_LOOKAHEAD): Promise<boolean> {
  try {
    return await importFiles(kind, files, known, ahead)
  } catch (error) {
    if (files.length === 1) {
      console.warn(`[vault] 파일 반영 실패(건너뜀): ${files[0].rel}`, error)
      return false
    }
  }
  const half = Math.ceil(files.length / 2)
  const first = await importChunk(kind, files.slice(0, half), known)
  const second = await importChunk(kind, files.slice(half), known)
  return first || second
}

interface Slice {
  kind: ImportKind
  rels: string[]
}

/// The paths in import order (by kind, shallower before deeper) in batches of one kind.
function importSlices(rels: string[]): Slice[] {
  const slices: Slice[] = []
  for (const kind of KIND_ORDER) {
    // Each depth counted once, not once per comparison.
    const ofKind = rels.filter((rel) => classifyRel(rel) === kind).map((rel) => ({ rel, depth: depth(rel) }))
    ofKind.sort((a, b) => a.depth - b.depth)
    for (let start = 0; start < ofKind.length; start += BATCH_FILES) {
      slices.push({ kind, rels: ofKind.slice(start, start + BATCH_FILES).map(({ rel }) => rel) })
    }
  }
  return slices
}

async function readSlice(slice: Slice): Promise<VaultFile[]> {
  return (await readEntriesSkippingBad(slice.rels)).filter((file): file is VaultFile => Boolean(file))
}

/// True when the database changed.
export async function processRels(changed: string[], missing: string[]): Promise<boolean> {
  // Nothing to import and no link waiting: no rows to load either.
  if (changed.length + missing.length === 0 && (await loadPendingLinks()).length === 0) return false
  const slices = importSlices(changed)
  let reading = slices.length > 0 ? readSlice(slices[0]) : null
  const [known] = await Promise.all([KnownRows.load(), reading])
  let dbChanged = false
  for (let at = 0; at < slices.length; at++) {
    const files = (await reading) ?? []
    const next: Slice | undefined = slices[at + 1]
    let nextFiles: VaultFile[] = []
    reading = null
    const ahead: Lookahead = {
      read() {
        if (next && !reading) reading = readSlice(next).then((read) => (nextFiles = read))
      },
      parse() {
        const parse = next && IMPORTS[next.kind].parseAhead
        if (parse) for (const file of nextFiles) parse(file)
      },
    }
    if (await importChunk(slices[at].kind, files, known, ahead)) dbChanged = true
    // A batch that failed before its reads were in has not started the next read.
    ahead.read()
  }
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
