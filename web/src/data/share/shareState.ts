/// The page's store of the notes I have shared (the sent shares), keyed by note uid, with each note's
/// re-share status. It drives the share badges, the dialog and the shared-notes page, and installs
/// the re-share queue that keeps edited shared notes current on the server.
import { listSent, shareNote, ShareAuthError, type Share, type ShareResult } from './shareClient'
import { configureShareSync, resetShareSync, type ShareSyncQueue, type ShareSyncStatus } from './shareQueue'
import { shareSync } from '../ports/shareSync'

/// A sent list older than this is reloaded before an automatic re-share.
export const STALE_MS = 300_000

export interface SharedNoteEntry {
  share: Share
  status: ShareSyncStatus
  error?: string
}

let byUid = new Map<string, SharedNoteEntry>()
let sentList: SharedNoteEntry[] = []
let refreshedAt = 0
let generation = 0
const listeners = new Set<() => void>()

function nowIso(): string {
  return new Date().toISOString()
}

function replace(next: Map<string, SharedNoteEntry>): void {
  byUid = next
  sentList = [...next.values()].sort((a, b) => (a.share.updatedAt < b.share.updatedAt ? 1 : a.share.updatedAt > b.share.updatedAt ? -1 : 0))
  for (const listener of [...listeners]) {
    try {
      listener()
    } catch {
      // One failing view must not keep the others stale.
    }
  }
}

function updateEntry(uid: string, change: (entry: SharedNoteEntry) => SharedNoteEntry): void {
  const entry = byUid.get(uid)
  if (!entry) return
  const next = new Map(byUid)
  next.set(uid, change(entry))
  replace(next)
}

/// Calls the listener after every change; gives the unsubscribe function.
export function onShareStateChanged(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/// The note's entry, or undefined when I have not shared it.
export function getSharedNote(uid: string): SharedNoteEntry | undefined {
  return byUid.get(uid)
}

/// The sent shares, most recently updated first. The same array until the next change.
export function getSentShares(): SharedNoteEntry[] {
  return sentList
}

/// Reloads the sent list. A load overtaken by a newer one (or by a logout) is dropped; a login error
/// empties the state and is passed on, as is any other failure.
export async function refreshSentShares(): Promise<void> {
  const mine = ++generation
  let shares: Share[]
  try {
    shares = await listSent()
  } catch (error) {
    if (error instanceof ShareAuthError && mine === generation) clearSentShares()
    throw error
  }
  if (mine !== generation) return
  const next = new Map<string, SharedNoteEntry>()
  for (const share of shares) {
    const previous = byUid.get(share.noteUid)
    next.set(share.noteUid, { share, status: previous?.status ?? 'idle', error: previous?.error })
  }
  refreshedAt = Date.now()
  replace(next)
}

/// Forgets every share (logout): loads under way are dropped and the re-share queue is reset.
export function clearSentShares(): void {
  generation++
  refreshedAt = 0
  resetShareSync()
  if (byUid.size > 0) replace(new Map())
}

/// Records a share the dialog has just sent, so the badge shows at once and the queue does not
/// upload the same text again.
export function recordShared(uid: string, title: string, content: string, result: ShareResult): void {
  const previous = byUid.get(uid)?.share
  const share: Share = {
    shareId: result.shareId,
    fromUserId: previous?.fromUserId ?? '',
    toUserIds: result.toUserIds,
    noteUid: uid,
    title: title.trim(),
    createdAt: previous?.createdAt ?? nowIso(),
    updatedAt: nowIso(),
    bodyChars: content.length,
    files: previous?.files ?? [],
  }
  const next = new Map(byUid)
  next.set(uid, { share, status: 'idle' })
  replace(next)
  queue.seedPushed(uid, title, content)
}

/// Updates the state after a successful `cancelShare`; gives the recipients that remain. When none
/// remain the note's re-share stops and its entry goes.
export function applyCancel(shareId: string, recipient?: string): string[] {
  const entry = sentList.find((candidate) => candidate.share.shareId === shareId)
  if (!entry) return []
  const uid = entry.share.noteUid
  const remaining = recipient === undefined ? [] : entry.share.toUserIds.filter((id) => id !== recipient)
  if (remaining.length > 0) {
    updateEntry(uid, (now) => ({ ...now, share: { ...now.share, toUserIds: remaining } }))
    return remaining
  }
  shareSync.current.cancelShareSync(uid)
  const next = new Map(byUid)
  next.delete(uid)
  replace(next)
  return []
}

async function reshare(uid: string, title: string, content: string, recipients: string[]): Promise<void> {
  let toUserIds = recipients
  if (Date.now() - refreshedAt > STALE_MS) {
    try {
      await refreshSentShares()
    } catch (error) {
      if (error instanceof ShareAuthError) throw error
    }
    toUserIds = byUid.get(uid)?.share.toUserIds ?? []
    if (toUserIds.length === 0) return
  }
  const result = await shareNote({ noteUid: uid, title, content, toUserIds })
  updateEntry(uid, (entry) => ({
    ...entry,
    share: { ...entry.share, shareId: result.shareId, toUserIds: result.toUserIds, title: title.trim(), updatedAt: nowIso(), bodyChars: content.length },
  }))
}

const queue: ShareSyncQueue = configureShareSync({
  getRecipients: (uid) => {
    const recipients = byUid.get(uid)?.share.toUserIds
    return recipients && recipients.length > 0 ? recipients : null
  },
  upload: reshare,
  onStatus: (uid, status, message) => {
    const entry = byUid.get(uid)
    if (!entry || (entry.status === status && entry.error === message)) return
    updateEntry(uid, (now) => ({ ...now, status, error: message }))
  },
})
