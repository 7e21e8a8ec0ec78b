/// Finds what a push must send: files whose content differs from the last agreement, and agreed
/// files that are gone. Unchanged text files are recognised by time and size without being read.
import { NOT_A_FILE, shellErrorCode } from '../../host/invoke'
import { readEntriesSkippingBad } from '../reconcile/readEntries'
import { vaultReadBytes, vaultScan, type VaultEntry } from '../vaultBridge'
import { sha256Hex, tombstoneRel, uidOfRel } from '../vaultNames'
import { serverNow } from './syncClient'
import type { SyncPassContext } from './syncContext'
import { binaryHash, classifyFile, isVirtualRel, recreateUpdatedMs } from './syncFiles'
import type { SyncStateRow } from './syncState'

export const TEXT_BATCH = 100

export interface DirtyEntry {
  rel: string
  kind: 'text' | 'binary'
  hash: string
  /// The time sent to the server.
  updatedMs: number
  text?: string
}

export interface Detection {
  dirty: DirtyEntry[]
  /// Agreed, live files that are gone locally.
  absent: SyncStateRow[]
}

type States = Map<string, SyncStateRow>

function needsSending(state: SyncStateRow | undefined, hash: string): boolean {
  return !state || state.deleted === 1 || state.last_synced_hash !== hash
}

/// The hash of a file's text, through the cache.
export function currentTextHash(ctx: SyncPassContext, entry: VaultEntry, text: string): string {
  const cached = ctx.hashCache.get(entry.rel)
  if (cached && cached.mtime_ms === entry.mtime_ms && cached.size === entry.size) return cached.hash
  const hash = sha256Hex(text)
  ctx.hashCache.set(entry.rel, { mtime_ms: entry.mtime_ms, size: entry.size, hash })
  return hash
}

// Reads the text files in batches; vanished and unreadable files are left out (the latter reported).
async function dirtyTexts(ctx: SyncPassContext, states: States, rels: string[]): Promise<{ dirty: DirtyEntry[]; missing: string[] }> {
  const dirty: DirtyEntry[] = []
  const missing: string[] = []
  for (let at = 0; at < rels.length; at += TEXT_BATCH) {
    const batch = rels.slice(at, at + TEXT_BATCH)
    const files = await readEntriesSkippingBad(batch)
    files.forEach((file, index) => {
      if (file === null) missing.push(batch[index])
      if (!file) return
      const hash = currentTextHash(ctx, file, file.text)
      const state = states.get(file.rel)
      if (needsSending(state, hash))
        dirty.push({ rel: file.rel, kind: 'text', hash, text: file.text, updatedMs: recreateUpdatedMs(state, file.mtime_ms) })
    })
  }
  return { dirty, missing }
}

/// The whole vault against every agreement.
export async function collectDirty(ctx: SyncPassContext, states: States): Promise<Detection> {
  const entries = await vaultScan()
  const seen = new Set<string>()
  const dirty: DirtyEntry[] = []
  const toRead: string[] = []
  for (const entry of entries) {
    seen.add(entry.rel)
    const state = states.get(entry.rel)
    const kind = classifyFile(entry.rel)
    if (kind === 'unsupported') {
      console.info(`[sync] 지원하지 않는 파일 형식이라 동기화하지 않습니다: ${entry.rel}`)
    } else if (kind === 'binary') {
      if (!state || state.deleted === 1)
        dirty.push({ rel: entry.rel, kind, hash: binaryHash(entry.size), updatedMs: recreateUpdatedMs(state, entry.mtime_ms) })
    } else {
      const cached = ctx.hashCache.get(entry.rel)
      const unchanged = cached && cached.mtime_ms === entry.mtime_ms && cached.size === entry.size
      if (!unchanged || needsSending(state, cached.hash)) toRead.push(entry.rel)
    }
  }
  dirty.push(...(await dirtyTexts(ctx, states, toRead)).dirty)
  const absent = [...states.values()].filter((state) => state.deleted === 0 && !seen.has(state.rel_path) && !isVirtualRel(state.rel_path))
  return { dirty, absent }
}

/// An attachment's bytes, or null when it is gone. Undefined, and left out of this pass, for a folder
/// (the watcher reports new month folders; they are never sync paths) and for a file that cannot be
/// read, which is reported.
export async function readAttachmentBytes(rel: string): Promise<Uint8Array | null | undefined> {
  try {
    return await vaultReadBytes(rel)
  } catch (error) {
    if (shellErrorCode(error) !== NOT_A_FILE) console.warn(`[sync] 읽을 수 없는 파일이라 이번에 보내지 않습니다: ${rel}`, error)
    return undefined
  }
}

/// Only the given paths (those of vault events), and the tombstones of those that are gone: a
/// deletion never reaches the server before the tombstone that tells the other devices it was one.
export async function collectDirtyFor(ctx: SyncPassContext, states: States, rels: string[]): Promise<Detection> {
  const dirty: DirtyEntry[] = []
  const absent: SyncStateRow[] = []
  const texts: string[] = []
  const given = new Set(rels)
  for (const rel of given) {
    const kind = classifyFile(rel)
    const state = states.get(rel)
    if (kind === 'text') texts.push(rel)
    if (kind !== 'binary') continue
    const bytes = await readAttachmentBytes(rel)
    if (bytes === undefined) continue
    if (bytes === null) {
      if (state && state.deleted === 0) absent.push(state)
    } else if (!state || state.deleted === 1) {
      dirty.push({ rel, kind, hash: binaryHash(bytes.length), updatedMs: recreateUpdatedMs(state, serverNow()) })
    }
  }
  const read = await dirtyTexts(ctx, states, texts)
  dirty.push(...read.dirty)
  for (const rel of read.missing) {
    const state = states.get(rel)
    if (state && state.deleted === 0) absent.push(state)
  }
  const tombstones = new Set(absent.map((state) => uidOfRel(state.rel_path)).flatMap((uid) => (uid === null ? [] : [tombstoneRel(uid)])))
  dirty.push(...(await dirtyTexts(ctx, states, [...tombstones].filter((rel) => !given.has(rel)))).dirty)
  return { dirty, absent }
}
