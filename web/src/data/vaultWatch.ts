/// The page's watch over the vault: gathers the paths the shell reports as changed, drops the echoes
/// of the page's own writes and imports the rest in short batches.
import { listen, type UnlistenFn } from '../host/events'
import { classifyRel } from './reconcile/fileClass'
import { notifyUi, processRels } from './reconcile/processRels'
import { readEntriesSkippingBad } from './reconcile/readEntries'
import { isSelfWriteEcho } from './vaultBridge'
import { isConflictArtifact } from './vaultNames'

export const WATCH_DEBOUNCE_MS = 300
export const WATCH_MAX_WAIT_MS = 1000

const pendingRels = new Set<string>()
let watchTimer: ReturnType<typeof setTimeout> | null = null
let watchFirstPendingAt: number | null = null
let running: Promise<void> = Promise.resolve()
let watchUnlisten: UnlistenFn | null = null

function onVaultChanged(rels: unknown): void {
  if (!Array.isArray(rels)) return
  for (const rel of rels) {
    if (typeof rel === 'string' && !isSelfWriteEcho(rel)) pendingRels.add(rel)
  }
  if (pendingRels.size === 0) return
  const now = Date.now()
  watchFirstPendingAt ??= now
  if (watchTimer !== null) clearTimeout(watchTimer)
  const delay = Math.min(WATCH_DEBOUNCE_MS, Math.max(0, WATCH_MAX_WAIT_MS - (now - watchFirstPendingAt)))
  watchTimer = setTimeout(flushWatched, delay)
}

async function importBatch(rels: string[]): Promise<void> {
  const entries = await readEntriesSkippingBad(rels)
  // Unreadable files (undefined) are neither changed nor missing: they were reported and wait.
  const changed = rels.filter((_, index) => entries[index])
  const missing = rels.filter((_, index) => entries[index] === null)
  if (await processRels(changed, missing)) await notifyUi()
}

function flushWatched(): void {
  const rels = [...pendingRels].filter((rel) => classifyRel(rel) !== 'other' && !isConflictArtifact(rel))
  pendingRels.clear()
  watchTimer = null
  watchFirstPendingAt = null
  if (rels.length === 0) return
  running = running.then(() => importBatch(rels)).catch((error: unknown) => {
    console.error('[vault] watcher reconcile 실패:', error)
  })
}

/// Subscribes to "vault-changed"; the answer ends the subscription.
export async function startVaultWatch(): Promise<UnlistenFn> {
  const unlisten = await listen<unknown>('vault-changed', (event) => onVaultChanged(event.payload))
  watchUnlisten = unlisten
  return unlisten
}

/// Ends the subscription and forgets the batch being gathered; a run already started finishes.
export function stopVaultWatch(): void {
  watchUnlisten?.()
  watchUnlisten = null
  if (watchTimer !== null) clearTimeout(watchTimer)
  watchTimer = null
  pendingRels.clear()
  watchFirstPendingAt = null
}

/// Resolves when every batch handed over so far has run; for tests.
export function vaultWatchIdle(): Promise<void> {
  return running
}
