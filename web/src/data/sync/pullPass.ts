/// One pull pass: the changes after the cursor, applied in an order that creates folders before
/// their notes and deletes last, each settled by the conflict rule.
import { SETTINGS_SYNC_REL } from '../settings/settingsPayload'
import { applyFetched, applyRemoteDeletion, keepRemoteVersion, localWins } from './syncApply'
import { getChanges, getFile, type ChangeRecord } from './syncClient'
import type { SyncPassContext } from './syncContext'
import { isVirtualRel } from './syncFiles'
import { getSyncCursor, getSyncStateAll, setSyncCursor, upsertSyncState, type SyncStateRow } from './syncState'
import { getSyncStatus, setPassDone, setStatus } from './syncStatus'

/// Where a known path goes in the apply order: shallower folder files first, deletions and
/// tombstones last.
export function applyOrder(rel: string): number {
  if (rel.startsWith('notes/')) {
    if (rel.endsWith('/_folder.md')) return Math.min(0.9, rel.split('/').length / 100)
    return 1
  }
  if (rel.startsWith('.lumoranote/cards/')) return 2
  if (rel.startsWith('attachments/')) return rel.endsWith('.json') ? 3 : 4
  if (rel.startsWith('.lumoranote/tombstones/')) return 5
  return 6
}

export function pullApplyOrder(change: ChangeRecord, rel: string | undefined): number {
  if (change.deleted) return 5
  if (rel === undefined) return 1.5
  return applyOrder(rel)
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}

// The server's version could not be fetched (network, server error): unlike a version that cannot be
// applied, it may well arrive on the next try.
class FetchFailure extends Error {
  constructor(cause: unknown) {
    super(messageOf(cause), { cause })
    this.name = 'FetchFailure'
  }
}

/// Applies one change of the feed; gives the local path when the local version won and must be pushed.
async function applyRemoteFile(
  ctx: SyncPassContext,
  change: ChangeRecord,
  rel: string | undefined,
  state: SyncStateRow | undefined,
): Promise<string | null> {
  if (change.deleted) {
    if (rel === undefined || !state) return null
    if (state.deleted === 1 && state.remote_updated_ms >= change.updatedMs) return null
    if (isVirtualRel(rel)) {
      await upsertSyncState(rel, change.fileId, null, change.updatedMs, true)
      return rel === SETTINGS_SYNC_REL ? rel : null
    }
    if (await localWins(state, rel, change.updatedMs)) return rel
    await applyRemoteDeletion(ctx, rel, change.fileId, change.updatedMs)
    return null
  }
  if (state && state.deleted === 0 && state.remote_updated_ms >= change.updatedMs) return null
  if (rel !== undefined && !isVirtualRel(rel) && (await localWins(state, rel, change.updatedMs))) {
    await keepRemoteVersion(ctx, rel, change.fileId, state)
    return rel
  }
  const remote = await getFile(ctx.connection, change.fileId).catch((error: unknown) => {
    throw new FetchFailure(error)
  })
  await applyFetched(ctx, change.fileId, remote)
  return null
}

/// One pull pass; gives the paths whose local version won. The cursor moves past a change that failed
/// to apply, which would fail the same way on every later pass, and the status shows the failure; a
/// change whose file could not be fetched holds the cursor just before it, so the next pass asks again.
export async function pullOnce(ctx: SyncPassContext): Promise<string[]> {
  const cursor = await getSyncCursor()
  const { seq, changes } = await getChanges(ctx.connection, cursor)
  if (changes.length === 0) {
    if (seq !== cursor) await setSyncCursor(seq)
    // A pass with nothing to apply completed too, so a fresh start shows when it last agreed.
    setStatus({ lastSyncMs: Date.now(), ...(getSyncStatus().channel === 'offline' ? { channel: 'poll' as const, error: ctx.pullFailure } : {}) })
    return []
  }
  setStatus({ syncing: true })
  const states = await getSyncStateAll()
  const relOfFile = new Map([...states.values()].map((state) => [state.file_id, state.rel_path]))
  const ordered = changes
    .map((change) => ({ change, rel: relOfFile.get(change.fileId) }))
    .sort((a, b) => pullApplyOrder(a.change, a.rel) - pullApplyOrder(b.change, b.rel) || a.change.seq - b.change.seq)

  const pushBack: string[] = []
  let firstUnfetchedSeq = Infinity
  let failure: string | null = null
  for (const { change, rel } of ordered) {
    if (ctx.stopped) return pushBack
    try {
      const back = await applyRemoteFile(ctx, change, rel, rel === undefined ? undefined : states.get(rel))
      if (back !== null) pushBack.push(back)
    } catch (error) {
      const what = `원격 변경 적용 실패 (${change.fileId.slice(0, 8)}…):`
      console.error(`[sync] ${what}`, error)
      if (error instanceof FetchFailure) firstUnfetchedSeq = Math.min(firstUnfetchedSeq, change.seq)
      failure = `${what} ${messageOf(error)}`
    }
  }
  await setSyncCursor(Number.isFinite(firstUnfetchedSeq) ? Math.max(cursor, firstUnfetchedSeq - 1) : seq)
  ctx.pullFailure = failure
  setPassDone(ctx)
  return pushBack
}
