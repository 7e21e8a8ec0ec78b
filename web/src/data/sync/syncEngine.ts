/// When the passes run: a push 30 s after the last vault change (1 s just after an editor closed),
/// the settings 1 s after they changed, a pull on every newer change the server announces or every
/// 60 s while its stream is down, a full push every 5 minutes. Passes run one at a time on one queue.
import { listen } from '../../host/events'
import { syncPush } from '../ports/syncPush'
import { syncStatus as syncStatusPort } from '../ports/syncStatus'
import { syncControl } from '../ports/vaultFollowers'
import { IS_MOBILE } from '../runtime'
import { getAppSettings, onSyncedSettingsChanged, updateAppSettings } from '../settings/settingsStore'
import { announceConflictCopies } from './conflictCopy'
import { pullOnce } from './pullPass'
import { pushOnce } from './pushPass'
import { openEvents, SyncAuthError, type SyncConnection } from './syncClient'
import { newPassContext, type SyncPassContext } from './syncContext'
import { importKeys } from './syncKeys'
import { clearSyncState, getSyncCursor } from './syncState'
import { getSyncStatus, onSyncStatus, setStatus } from './syncStatus'

export const PUSH_IDLE_MS = 30000
export const PUSH_FLUSH_DEBOUNCE_MS = 1000
export const FLUSH_WINDOW_MS = 5000
export const FULL_SCAN_INTERVAL_MS = 300000
export const POLL_INTERVAL_MS = 60000
export const SSE_BACKOFF_MS = 1000
export const SSE_BACKOFF_MAX_MS = 60000
/// The least time between two openings of the event stream, so that a server closing it at once is
/// not asked again in a tight loop.
export const SSE_MIN_RECONNECT_MS = 1000

interface EngineContext extends SyncPassContext {
  /// Set by a failed pass, cleared by the next sign that the server answers again.
  down: boolean
  abort: AbortController | null
  timers: Set<ReturnType<typeof setTimeout>>
  /// Sleeps of the stream loop, woken when the run stops.
  wakers: Set<() => void>
  unsubscribes: (() => void)[]
}

let current: EngineContext | null = null
let queue: Promise<void> = Promise.resolve()
let lifecycle: Promise<void> = Promise.resolve()
const waitingRels = new Set<string>()
let pushTimer: ReturnType<typeof setTimeout> | null = null
let flushUntil = 0

function enqueue(task: () => Promise<void>): void {
  queue = queue.then(task).catch((error: unknown) => {
    console.error('[sync] 작업 실패:', error)
  }).finally(announceConflictCopies)
}

function later(ctx: EngineContext, ms: number, fire: () => void): ReturnType<typeof setTimeout> {
  const timer = setTimeout(() => {
    ctx.timers.delete(timer)
    if (!ctx.stopped) fire()
  }, ms)
  ctx.timers.add(timer)
  return timer
}

function cancel(ctx: EngineContext, timer: ReturnType<typeof setTimeout> | null): void {
  if (timer === null) return
  clearTimeout(timer)
  ctx.timers.delete(timer)
}

function sleep(ctx: EngineContext, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const wake = () => {
      ctx.wakers.delete(wake)
      resolve()
    }
    ctx.wakers.add(wake)
    later(ctx, ms, wake)
  })
}

function handleSyncError(ctx: EngineContext, error: unknown): void {
  console.error('[sync] 동기화 실패:', error)
  if (error instanceof SyncAuthError) {
    setStatus({ error: error.message, syncing: false })
    // Not awaited: the stop waits for the queue's running task, which may be the caller.
    if (current === ctx) void stopSync()
    return
  }
  ctx.down = true
  setStatus({ error: error instanceof Error ? error.message : String(error), syncing: false, channel: 'offline' })
}

/// The server answers again: what changed while it did not goes now, not after the idle time or
/// the next full scan.
function cameBack(ctx: EngineContext): void {
  if (!ctx.down || ctx.stopped) return
  ctx.down = false
  pushWaiting(ctx)
}

// A push pass whose paths, when it fails, wait for the next push instead of the next full scan.
async function pushKeepingPaths(ctx: EngineContext, rels?: string[]): Promise<void> {
  try {
    await pushOnce(ctx, rels)
  } catch (error) {
    if (rels && !ctx.stopped) for (const rel of rels) waitingRels.add(rel)
    throw error
  }
}

function schedulePush(ctx: EngineContext, delay: number, rels?: string[]): void {
  const queuePush = () =>
    enqueue(async () => {
      if (ctx.stopped) return
      try {
        await pushKeepingPaths(ctx, rels)
        cameBack(ctx)
      } catch (error) {
        handleSyncError(ctx, error)
      }
    })
  if (delay > 0) later(ctx, delay, queuePush)
  else queuePush()
}

function schedulePull(ctx: EngineContext): void {
  enqueue(async () => {
    if (ctx.stopped) return
    try {
      const pushBack = await pullOnce(ctx)
      if (pushBack.length > 0 && !ctx.stopped) await pushKeepingPaths(ctx, pushBack)
      cameBack(ctx)
    } catch (error) {
      handleSyncError(ctx, error)
    }
  })
}

function pushWaiting(ctx: EngineContext): void {
  cancel(ctx, pushTimer)
  pushTimer = null
  const rels = [...waitingRels]
  waitingRels.clear()
  if (rels.length > 0) schedulePush(ctx, 0, rels)
}

function onVaultChanged(ctx: EngineContext, payload: unknown): void {
  if (!Array.isArray(payload)) return
  for (const rel of payload) if (typeof rel === 'string') waitingRels.add(rel)
  cancel(ctx, pushTimer)
  const delay = Date.now() < flushUntil ? PUSH_FLUSH_DEBOUNCE_MS : PUSH_IDLE_MS
  pushTimer = later(ctx, delay, () => pushWaiting(ctx))
}

async function sseLoop(ctx: EngineContext): Promise<void> {
  let backoff = SSE_BACKOFF_MS
  while (!ctx.stopped) {
    const abort = new AbortController()
    ctx.abort = abort
    setStatus({ channel: 'sse', error: null })
    const openedAt = Date.now()
    try {
      await openEvents(
        ctx.connection,
        (seq) => {
          getSyncCursor().then(
            (cursor) => {
              if (seq > cursor && !ctx.stopped) schedulePull(ctx)
            },
            (error: unknown) => console.error('[sync] 동기화 실패:', error),
          )
        },
        abort.signal,
        () => cameBack(ctx),
      )
      backoff = SSE_BACKOFF_MS
      const early = SSE_MIN_RECONNECT_MS - (Date.now() - openedAt)
      if (early > 0) await sleep(ctx, early)
    } catch (error) {
      if (ctx.stopped) return
      if (error instanceof SyncAuthError) return handleSyncError(ctx, error)
      console.warn('[sync] 이벤트 스트림 끊김:', error)
      setStatus({ channel: 'poll' })
      await sleep(ctx, backoff)
      backoff = Math.min(backoff * 2, SSE_BACKOFF_MAX_MS)
    }
  }
}

function pollLoop(ctx: EngineContext): void {
  later(ctx, POLL_INTERVAL_MS, () => {
    if (getSyncStatus().channel !== 'sse') schedulePull(ctx)
    pollLoop(ctx)
  })
}

function fullScanLoop(ctx: EngineContext): void {
  later(ctx, FULL_SCAN_INTERVAL_MS, () => {
    schedulePush(ctx, 0)
    fullScanLoop(ctx)
  })
}

/// The connection the settings describe, or null when sync is off or its keys do not import.
export async function loadConfig(): Promise<SyncConnection | null> {
  const settings = await getAppSettings()
  const baseUrl = settings.sync_server_url.trim()
  if (settings.sync_enabled !== '1' || !baseUrl) return null
  const keys = importKeys(settings.sync_keys)
  return keys ? { baseUrl, keys } : null
}

// Start and stop take turns, so that two quick starts never leave two engines running.
function inTurn(step: () => Promise<void>): Promise<void> {
  const turn = lifecycle.then(step)
  lifecycle = turn.catch(() => undefined)
  return turn
}

async function stopNow(): Promise<void> {
  const ctx = current
  if (ctx) {
    current = null
    ctx.stopped = true
    ctx.abort?.abort()
    for (const timer of ctx.timers) clearTimeout(timer)
    ctx.timers.clear()
    for (const wake of [...ctx.wakers]) wake()
    for (const unsubscribe of ctx.unsubscribes) unsubscribe()
    waitingRels.clear()
    pushTimer = null
    flushUntil = 0
    await queue.catch(() => undefined)
  }
  setStatus({ enabled: false, channel: 'offline', syncing: false })
}

async function startNow(): Promise<void> {
  await stopNow()
  const connection = await loadConfig()
  if (!connection) {
    setStatus({ enabled: false, channel: 'offline' })
    return
  }
  const ctx: EngineContext = { ...newPassContext(connection), down: false, abort: null, timers: new Set(), wakers: new Set(), unsubscribes: [] }
  current = ctx
  setStatus({ enabled: true, error: null })
  ctx.unsubscribes.push(await listen<unknown>('vault-changed', (event) => onVaultChanged(ctx, event.payload)))
  ctx.unsubscribes.push(onSyncedSettingsChanged(() => schedulePush(ctx, PUSH_FLUSH_DEBOUNCE_MS, [])))
  if (IS_MOBILE) {
    const onVisible = () => {
      if (document.visibilityState === 'visible') syncNow()
    }
    document.addEventListener('visibilitychange', onVisible)
    ctx.unsubscribes.push(() => document.removeEventListener('visibilitychange', onVisible))
  }
  schedulePull(ctx)
  schedulePush(ctx, 0)
  void sseLoop(ctx)
  pollLoop(ctx)
  fullScanLoop(ctx)
}

/// Stops a running engine and starts one from the settings; without a usable configuration sync stays
/// off ("offline"). Every start begins with a pull and a full push.
export function startSync(): Promise<void> {
  return inTurn(startNow)
}

/// Stops the engine and waits for its running pass. Never await it inside a pass.
export function stopSync(): Promise<void> {
  return inTurn(stopNow)
}

/// A pull and a full push, queued; nothing when sync is off.
export function syncNow(): void {
  if (!current) return
  schedulePull(current)
  schedulePush(current, 0)
}

/// Moves a running sync to a new server address, as connecting to it does: that server knows nothing
/// of this device, so the agreements start from nothing. Nothing when sync is off, the address is
/// empty or it is the sync's own already.
export async function followServerAddress(address: string): Promise<void> {
  const settings = await getAppSettings()
  if (settings.sync_enabled !== '1' || !address || settings.sync_server_url.trim() === address) return
  await stopSync()
  await clearSyncState()
  await updateAppSettings({ sync_server_url: address })
  await startSync()
}

/// Pushes the waiting vault paths now, and for 5 s lets further changes wait only 1 s.
export function requestPushFlush(): void {
  const ctx = current
  if (!ctx) return
  flushUntil = Date.now() + FLUSH_WINDOW_MS
  if (waitingRels.size > 0) pushWaiting(ctx)
}

/// Resolves once every pass queued so far has run; for tests.
export function syncQueueIdle(): Promise<void> {
  return queue
}

export { clearSyncState, getSyncStatus, onSyncStatus }

/// The engine as the chat's settings tools load it.
export const engine = Object.freeze({ clearSyncState, getSyncStatus, onSyncStatus, requestPushFlush, startSync, stopSync, syncNow })

/// Hands the engine to the card editor's flush and to the vault location change's pause; once at boot.
export function connectSyncHooks(): () => void {
  const restorePush = syncPush.provide({ requestPushFlush })
  const restoreControl = syncControl.provide({ start: startSync, stop: stopSync })
  const restoreStatus = syncStatusPort.provide({ onSyncStatus })
  return () => {
    restorePush()
    restoreControl()
    restoreStatus()
  }
}
