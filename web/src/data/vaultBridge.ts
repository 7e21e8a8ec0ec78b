/// The page's only door to the vault: one wrapper per shell vault command and the self-write marks
/// that let the page recognise the watcher's echo of its own writes.
import { emit } from '../host/events'
import { invoke, NOT_FOUND, shellErrorCode } from '../host/invoke'
import { IS_MOBILE } from './runtime'

export const SELF_WRITE_TTL_MS = 3000
/// How long the vault watch may take to meet a file that a received deletion removed.
export const RECEIVED_DELETION_TTL_MS = 600000

export interface VaultEntry {
  rel: string
  mtime_ms: number
  size: number
}

export interface VaultFile extends VaultEntry {
  /// Lowercase hexadecimal SHA-256 of the text's UTF-8 bytes, as `sha256Hex` gives it.
  hash: string
  text: string
}

/// A file in the batch read's index: null when it does not exist, else its time, size, hash and the
/// length of its text in UTF-16 units.
type ReadIndexEntry = [mtime_ms: number, size: number, hash: string, length: number] | null

// A byte-order mark opening the first text is text like any other, so it is kept.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

export interface VaultInspection {
  path: string
  exists: boolean
  writable: boolean
  empty: boolean
  is_orvane_vault: boolean
  note_count: number
  same_as_current: boolean
  overlaps_current: boolean
}

export interface VaultLocation {
  path: string
  default_path: string
  is_default: boolean
}

const selfWrites = new Map<string, number>()
// Paths changed so that the vault watch must see them (files received from another device), by time:
// a mark older than such a change never hides its echo.
const unmarkedChanges = new Map<string, number>()
// Paths that a deletion received from another device removed, by time.
const receivedDeletions = new Map<string, number>()
let cachedRoot: Promise<string> | null = null

/// Records (or refreshes) the mark of a path the page is about to write.
export function markSelfWrite(rel: string, now: number = Date.now()): void {
  selfWrites.delete(rel)
  selfWrites.set(rel, now)
}

/// True when a mark younger than 3 s covers the path itself or a folder above it. Expired marks met
/// on the way are removed.
export function isSelfWriteEcho(rel: string, now: number = Date.now()): boolean {
  const changedAt = unmarkedChanges.get(rel) ?? -Infinity
  for (const [marked, at] of selfWrites) {
    if (now - at > SELF_WRITE_TTL_MS) {
      selfWrites.delete(marked)
      continue
    }
    if ((rel === marked || rel.startsWith(marked + '/')) && at > changedAt) return true
  }
  return false
}

/// Keeps the marks made so far from hiding the path's next echo.
function noteUnmarkedChange(rel: string, now: number): void {
  forgetOlderThan(unmarkedChanges, now - SELF_WRITE_TTL_MS)
  unmarkedChanges.delete(rel)
  unmarkedChanges.set(rel, now)
}

// The maps keep insertion order, which is time order, so the walk stops at the first young entry.
function forgetOlderThan(times: Map<string, number>, limit: number): void {
  for (const [rel, at] of times) {
    if (at >= limit) return
    times.delete(rel)
  }
}

/// True once for a path that a received deletion removed (`vaultDeleteReceived`) in the last ten
/// minutes: its vanished file is no loss to repair.
export function takeReceivedDeletion(rel: string, now: number = Date.now()): boolean {
  const at = receivedDeletions.get(rel)
  receivedDeletions.delete(rel)
  return at !== undefined && now - at <= RECEIVED_DELETION_TTL_MS
}

/// Emits "vault-changed" for the paths, without waiting; failures are ignored.
export function emitVaultChanged(rels: string[]): void {
  if (rels.length === 0) return
  emit('vault-changed', rels).catch(() => undefined)
}

/// Mobile shells have no watcher, so the page announces its own changes there.
export function emitVaultChangedOnMobile(rels: string[]): void {
  if (IS_MOBILE) emitVaultChanged(rels)
}

export function vaultRoot(): Promise<string> {
  cachedRoot ??= invoke<string>('vault_root')
  return cachedRoot
}

export async function vaultWrite(rel: string, content: string): Promise<VaultEntry> {
  markSelfWrite(rel)
  const entry = await invoke<VaultEntry>('vault_write', { rel, content })
  emitVaultChangedOnMobile([rel])
  return entry
}

/// The `vault_index` row the shell writes beside a file: uid and type, and the earlier file of the
/// same record that the write replaces, if any.
export interface VaultIndexRecord {
  uid: string
  entity_type: string
  replaces?: string
}

/// Writes the file and its index row (with the SHA-256 of the text) in one call: both land or
/// neither does. A file named by `replaces` is then removed with its row, as `vaultDelete` would.
export async function vaultWriteIndexed(rel: string, content: string, index: VaultIndexRecord): Promise<VaultEntry> {
  const replaced = index.replaces !== undefined && index.replaces !== rel ? [index.replaces] : []
  markSelfWrite(rel)
  replaced.forEach((old) => markSelfWrite(old))
  const entry = await invoke<VaultEntry>('vault_write', { rel, content, index })
  emitVaultChangedOnMobile([rel, ...replaced])
  return entry
}

/// Writes the file without a self-write mark, so that the watcher's echo reaches the page like a
/// change from outside and the vault watch imports it, whatever the page wrote there just before.
/// For files received from another device.
export async function vaultWriteUnmarked(rel: string, content: string): Promise<VaultEntry> {
  noteUnmarkedChange(rel, Date.now())
  const entry = await invoke<VaultEntry>('vault_write', { rel, content })
  emitVaultChangedOnMobile([rel])
  return entry
}

export function vaultRead(rel: string): Promise<string | null> {
  return invoke<string | null>('vault_read', { rel })
}

/// The file's bytes, or null when it does not exist.
export async function vaultReadBytes(rel: string): Promise<Uint8Array | null> {
  try {
    return new Uint8Array(await invoke<ArrayBuffer>('vault_read_bytes', { rel }))
  } catch (error) {
    if (shellErrorCode(error) === NOT_FOUND) return null
    throw error
  }
}

export function vaultScan(): Promise<VaultEntry[]> {
  return invoke<VaultEntry[]>('vault_scan')
}

/// The vault's files against the vault index, compared in the shell.
export interface VaultIndexChanges {
  /// Files without a row, or whose row has another time or size, in scan order.
  changed: string[]
  /// Of `changed`, those that have a row, in scan order: the others had none when scanned.
  indexed: string[]
  /// Indexed paths that have no file any more.
  missing: string[]
}

/// Scans the vault and answers only what differs from the vault index, so that the whole listing
/// and the whole index never cross the bridge. The database must be loaded.
export function vaultScanChanges(): Promise<VaultIndexChanges> {
  return invoke<VaultIndexChanges>('vault_scan', { against: 'vault_index' })
}

/// The files in the order of `rels`, null for one that does not exist. Rejects when any of them
/// cannot be read as UTF-8 text.
export async function vaultReadEntries(rels: string[]): Promise<(VaultFile | null)[]> {
  if (rels.length === 0) return []
  return readEntriesAnswer(rels, new Uint8Array(await invoke<ArrayBuffer>('vault_read_entries', { rels })))
}

/// The batch read answers raw: a 32-bit little-endian length and that many bytes of the JSON index,
/// then the texts' UTF-8 bytes back to back, which are decoded once and cut by the index's lengths.
function readEntriesAnswer(rels: string[], answer: Uint8Array): (VaultFile | null)[] {
  const indexEnd = 4 + new DataView(answer.buffer, answer.byteOffset, answer.byteLength).getUint32(0, true)
  const index = JSON.parse(utf8.decode(answer.subarray(4, indexEnd))) as ReadIndexEntry[]
  const texts = utf8.decode(answer.subarray(indexEnd))
  let at = 0
  return index.map((entry, position) => {
    if (!entry) return null
    const [mtime_ms, size, hash, length] = entry
    return { rel: rels[position], mtime_ms, size, hash, text: texts.slice(at, (at += length)) }
  })
}

async function deleteFile(rel: string): Promise<void> {
  await invoke('vault_delete', { rel })
  emitVaultChangedOnMobile([rel])
}

export async function vaultDelete(rel: string): Promise<void> {
  markSelfWrite(rel)
  await deleteFile(rel)
}

/// Deletes the file without a self-write mark, so that the watcher's echo reaches the page like a
/// change from outside, whatever the page wrote there just before. For attachments no card refers
/// to any more.
export async function vaultDeleteUnmarked(rel: string): Promise<void> {
  noteUnmarkedChange(rel, Date.now())
  await deleteFile(rel)
}

/// Deletes the file as a deletion received from another device: unmarked, and remembered for
/// `takeReceivedDeletion`, so that the vault watch waits for the deletion's tombstone instead of
/// writing the file back from its row.
export async function vaultDeleteReceived(rel: string): Promise<void> {
  const now = Date.now()
  forgetOlderThan(receivedDeletions, now - RECEIVED_DELETION_TTL_MS)
  receivedDeletions.delete(rel)
  receivedDeletions.set(rel, now)
  await vaultDeleteUnmarked(rel)
}

export async function vaultDeleteDir(rel: string): Promise<void> {
  markSelfWrite(rel)
  await invoke('vault_delete_dir', { rel })
  emitVaultChangedOnMobile([rel])
}

export async function vaultRename(from: string, to: string): Promise<void> {
  markSelfWrite(from)
  markSelfWrite(to)
  await invoke('vault_rename', { from, to })
  emitVaultChangedOnMobile([from, to])
}

export function vaultPruneEmptyDirs(): Promise<number> {
  return invoke<number>('vault_prune_empty_dirs')
}

export async function vaultOpenFolder(): Promise<void> {
  await invoke('vault_open_folder')
}

export function vaultMigrateAttachments(): Promise<boolean> {
  return invoke<boolean>('vault_migrate_attachments')
}

export function vaultInspectPath(path: string): Promise<VaultInspection> {
  return invoke<VaultInspection>('vault_inspect_path', { path })
}

export function vaultLocationInfo(): Promise<VaultLocation> {
  return invoke<VaultLocation>('vault_location_info')
}

/// Does not come back on success: the application restarts.
export async function vaultChangeLocation(path: string, mode: 'move' | 'switch'): Promise<void> {
  await invoke('vault_change_location', { path, mode })
}

export function vaultResetPending(): Promise<boolean> {
  return invoke<boolean>('vault_reset_pending')
}

/// Set while the pending reset is the rebuild of a damaged database: `damaged_file` is where the shell
/// kept the damaged file.
export interface DatabaseRebuildNotice {
  damaged_file: string
}

/// The notice of a pending rebuild after a damaged database, or null (no reset, or a vault switch's).
/// Ask before `vaultClearResetFlag`, which ends it.
export function databaseRebuildNotice(): Promise<DatabaseRebuildNotice | null> {
  return invoke<DatabaseRebuildNotice | null>('database_rebuild_notice')
}

export async function vaultClearResetFlag(): Promise<void> {
  await invoke('vault_clear_reset_flag')
}

/// Forgets marks and the cached root; for tests.
export function resetVaultBridgeForTests(): void {
  selfWrites.clear()
  unmarkedChanges.clear()
  receivedDeletions.clear()
  cachedRoot = null
}
