/// The re-share queue: a shared note's edits are uploaded again to the same recipients after a quiet
/// time, no more often than the server allows. It knows nothing of the server; the share state
/// installs it with the functions that give recipients, upload and report.
import { shareSync } from '../ports/shareSync'

export const SHARE_SYNC_DEBOUNCE_MS = 4200
export const MIN_PUSH_INTERVAL_MS = 30_000
export const WINDOW_MS = 600_000
export const WINDOW_MAX = 40
export const RETRY_MS = 60_000

export type ShareSyncStatus = 'idle' | 'syncing' | 'error'

export interface ShareSyncDeps {
  /// The note's recipients, or null when it is not shared.
  getRecipients(uid: string): string[] | null
  upload(uid: string, title: string, content: string, recipients: string[]): Promise<void>
  onStatus(uid: string, status: ShareSyncStatus, message?: string): void
  setTimer?(run: () => void, ms: number): unknown
  clearTimer?(timer: unknown): void
  now?(): number
}

export interface ShareSyncOptions {
  debounceMs?: number
  minPushIntervalMs?: number
  windowMs?: number
  windowMax?: number
  retryMs?: number
}

export interface ShareSyncQueue {
  noteChanged(uid: string, title: string, content: string): void
  /// Uploads a pending change now, past the minimum interval and the window.
  flush(uid: string): void
  cancel(uid: string): void
  /// The dialog has just uploaded this text: it counts as the last upload.
  seedPushed(uid: string, title: string, content: string): void
  reset(): void
  pendingCount(): number
}

interface Snapshot {
  title: string
  content: string
}

interface NoteState {
  timer: unknown
  pending: Snapshot | null
  inFlight: boolean
  dirty: boolean
  lastPushed: Snapshot | null
  lastPushAt: number
  status: ShareSyncStatus
}

function sameSnapshot(a: Snapshot | null, b: Snapshot | null): boolean {
  return a !== null && b !== null && a.title === b.title && a.content === b.content
}

/// True for the sharing login error, by name, so the queue needs no import of the client.
export function isAuthError(error: unknown): boolean {
  return error instanceof Error && error.name === 'ShareAuthError'
}

/// The HTTP status an error carries, if any.
export function errorStatus(error: unknown): number | undefined {
  const status = (error as { status?: unknown } | null)?.status
  return typeof status === 'number' ? status : undefined
}

export function createShareSyncQueue(deps: ShareSyncDeps, options: ShareSyncOptions = {}): ShareSyncQueue {
  const debounceMs = options.debounceMs ?? SHARE_SYNC_DEBOUNCE_MS
  const minIntervalMs = options.minPushIntervalMs ?? MIN_PUSH_INTERVAL_MS
  const windowMs = options.windowMs ?? WINDOW_MS
  const windowMax = options.windowMax ?? WINDOW_MAX
  const retryMs = options.retryMs ?? RETRY_MS
  const setTimer = deps.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms))
  const clearTimer = deps.clearTimer ?? ((timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>))
  const now = deps.now ?? Date.now
  const notes = new Map<string, NoteState>()
  let pushTimes: number[] = []
  // Bumped by reset, so an upload that ends after it touches no state of the new era.
  let era = 0

  const noteOf = (uid: string): NoteState => {
    let note = notes.get(uid)
    if (!note) {
      note = { timer: null, pending: null, inFlight: false, dirty: false, lastPushed: null, lastPushAt: -Infinity, status: 'idle' }
      notes.set(uid, note)
    }
    return note
  }

  const report = (uid: string, note: NoteState, status: ShareSyncStatus, message?: string) => {
    note.status = status
    try {
      deps.onStatus(uid, status, message)
    } catch {
      // A failing listener must not stop the queue.
    }
  }

  const stopTimer = (note: NoteState) => {
    if (note.timer !== null) clearTimer(note.timer)
    note.timer = null
  }

  const windowDelay = (at: number): number => {
    pushTimes = pushTimes.filter((time) => at - time < windowMs)
    return pushTimes.length < windowMax ? 0 : pushTimes[0] + windowMs - at
  }

  const schedule = (uid: string, note: NoteState, baseMs: number) => {
    stopTimer(note)
    const at = now()
    const delay = Math.max(baseMs, note.lastPushAt + minIntervalMs - at, windowDelay(at))
    note.timer = setTimer(() => {
      note.timer = null
      void run(uid)
    }, delay)
  }

  const run = async (uid: string) => {
    const note = notes.get(uid)
    if (!note) return
    if (note.inFlight) {
      note.dirty = true
      return
    }
    const snapshot = note.pending
    if (!snapshot) return
    const recipients = deps.getRecipients(uid)
    if (!recipients || recipients.length === 0) {
      note.pending = null
      if (note.status !== 'idle') report(uid, note, 'idle')
      return
    }
    if (sameSnapshot(snapshot, note.lastPushed)) {
      note.pending = null
      report(uid, note, 'idle')
      return
    }
    const started = era
    note.inFlight = true
    note.dirty = false
    report(uid, note, 'syncing')
    try {
      await deps.upload(uid, snapshot.title, snapshot.content, recipients)
      if (started !== era) return
      const at = now()
      note.lastPushed = snapshot
      note.lastPushAt = at
      pushTimes.push(at)
      if (note.pending === snapshot) note.pending = null
      report(uid, note, 'idle')
    } catch (error) {
      if (started !== era) return
      if (isAuthError(error)) {
        note.inFlight = false
        reset()
        return
      }
      report(uid, note, 'error', error instanceof Error ? error.message : String(error))
      if (errorStatus(error) === 429) {
        note.inFlight = false
        schedule(uid, note, retryMs)
        return
      }
    }
    note.inFlight = false
    if (note.dirty && note.pending) schedule(uid, note, debounceMs)
  }

  const reset = () => {
    era++
    for (const note of notes.values()) stopTimer(note)
    notes.clear()
    pushTimes = []
  }

  return {
    noteChanged(uid, title, content) {
      const recipients = deps.getRecipients(uid)
      if (!recipients || recipients.length === 0) return
      const note = noteOf(uid)
      const snapshot = { title: title.trim(), content }
      if (!note.inFlight && sameSnapshot(snapshot, note.lastPushed)) {
        note.pending = null
        stopTimer(note)
        return
      }
      note.pending = snapshot
      if (note.inFlight) note.dirty = true
      else schedule(uid, note, debounceMs)
    },
    flush(uid) {
      const note = notes.get(uid)
      if (!note?.pending || note.inFlight) return
      stopTimer(note)
      void run(uid)
    },
    cancel(uid) {
      const note = notes.get(uid)
      if (note) stopTimer(note)
      notes.delete(uid)
    },
    seedPushed(uid, title, content) {
      const note = noteOf(uid)
      const snapshot = { title: title.trim(), content }
      const at = now()
      note.lastPushed = snapshot
      note.lastPushAt = at
      pushTimes.push(at)
      if (sameSnapshot(note.pending, snapshot)) {
        note.pending = null
        stopTimer(note)
      }
    },
    reset,
    pendingCount: () => [...notes.values()].filter((note) => note.pending !== null).length,
  }
}

let installed: ShareSyncQueue | null = null
let restorePort: (() => void) | null = null

/// Installs the one queue the data facade and the editor reach, replacing (and resetting) any
/// earlier one; gives the new queue.
export function configureShareSync(deps: ShareSyncDeps, options?: ShareSyncOptions): ShareSyncQueue {
  installed?.reset()
  restorePort?.()
  const queue = createShareSyncQueue(deps, options)
  installed = queue
  restorePort = shareSync.provide({
    noteContentChanged: (uid, title, content) => queue.noteChanged(uid, title, content),
    flushShareSync: (uid) => queue.flush(uid),
    cancelShareSync: (uid) => queue.cancel(uid),
  })
  return queue
}

/// The installed queue's reset; nothing while none is installed.
export function resetShareSync(): void {
  installed?.reset()
}
