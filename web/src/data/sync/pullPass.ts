/// One pull pass: the changes after the cursor, applied in an order that creates folders before
/// their notes and deletes last, each settled by the conflict rule.
import { SETTINGS_SYNC_REL } from '../settings/settingsPayload'
import { applyRemoteDeletion, fetchAndApply, keepRemoteVersion, localWins } from './syncApply'
import { getChanges, type ChangeRecord } from './syncClient'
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
  await fetchAndApply(ctx, change.fileId)
  return null
}

/// One pull pass; gives the paths whose local version won. A change that failed to apply holds the
/// cursor just before it, so the next pass fetches it again instead of losing it.
export async function pullOnce(ctx: SyncPassContext): Promise<string[]> {
  const cursor = await getSyncCursor()
  const { seq, changes } = await getChanges(ctx.connection, cursor)
  if (changes.length === 0) {
    if (seq !== cursor) await setSyncCursor(seq)
    if (getSyncStatus().channel === 'offline') setStatus({ channel: 'poll', error: null })
    return []
  }
  setStatus({ syncing: true })
  const states = await getSyncStateAll()
  const relOfFile = new Map([...states.values()].map((state) => [state.file_id, state.rel_path]))
  const ordered = changes
    .map((change) => ({ change, rel: relOfFile.get(change.fileId) }))
    .sort((a, b) => pullApplyOrder(a.change, a.rel) - pullApplyOrder(b.change, b.rel) || a.change.seq - b.change.seq)

  const pushBack: string[] = []
  let firstFailedSeq = Infinity
  for (const { change, rel } of ordered) {
    if (ctx.stopped) return pushBack
    try {
      const back = await applyRemoteFile(ctx, change, rel, rel === undefined ? undefined : states.get(rel))
      if (back !== null) pushBack.push(back)
    } catch (error) {
      console.error(`[sync] 원격 변경 적용 실패 (${change.fileId.slice(0, 8)}…):`, error)
      firstFailedSeq = Math.min(firstFailedSeq, change.seq)
    }
  }
  await setSyncCursor(Number.isFinite(firstFailedSeq) ? Math.max(cursor, firstFailedSeq - 1) : seq)
  setPassDone()
  return pushBack
}
