/// One push pass: the synced settings, then changed files and deletions at most three at a time,
/// then the conflicts the server answered, each settled by the conflict rule.
import { currentSyncedSettingsText } from '../settings/settingsStore'
import { SETTINGS_SYNC_REL } from '../settings/settingsPayload'
import { sha256Hex } from '../vaultNames'
import { mapLimit } from './mapLimit'
import { applyRemoteDeletion, fetchAndApply, keepRemoteVersion, localWins } from './syncApply'
import { putFile, serverNow } from './syncClient'
import type { SyncPassContext } from './syncContext'
import { collectDirty, collectDirtyFor, readAttachmentBytes, type DirtyEntry } from './syncDetect'
import { encryptEnvelope } from './syncEnvelope'
import { timeAfterRemote } from './syncFiles'
import { fileIdFor } from './syncKeys'
import { getSyncStateAll, upsertSyncState, type SyncStateRow } from './syncState'
import { getSyncStatus, setPassDone, setStatus } from './syncStatus'

export const CONCURRENCY = 3

interface Conflict {
  rel: string
  fileId: string
  remoteUpdatedMs: number
}

const encoder = new TextEncoder()

/// Sends the settings payload unless the agreed one is the same; true when it was sent.
async function pushSettingsIfDirty(ctx: SyncPassContext, state: SyncStateRow | undefined): Promise<boolean> {
  const text = await currentSyncedSettingsText()
  const hash = sha256Hex(text)
  if (state && state.deleted === 0 && state.last_synced_hash === hash) return false
  const fileId = state?.file_id ?? (await fileIdFor(ctx.connection.keys, SETTINGS_SYNC_REL))
  const updatedMs = timeAfterRemote(serverNow(), state)
  const envelope = await encryptEnvelope(ctx.connection.keys, fileId, SETTINGS_SYNC_REL, encoder.encode(text))
  const result = await putFile(ctx.connection, fileId, envelope, updatedMs)
  if (result.ok) await upsertSyncState(SETTINGS_SYNC_REL, fileId, hash, updatedMs, false)
  else await fetchAndApply(ctx, fileId)
  return true
}

// The bytes to send, or null when the file went away or cannot be read (reported, never failing the pass).
async function bodyOf(entry: DirtyEntry): Promise<Uint8Array | null> {
  if (entry.kind === 'text') return encoder.encode(entry.text ?? '')
  return (await readAttachmentBytes(entry.rel)) ?? null
}

async function resolvePushConflict(ctx: SyncPassContext, conflict: Conflict): Promise<void> {
  const state = (await getSyncStateAll()).get(conflict.rel)
  // The newer local version stays unagreed, so a later pass sends it again.
  if (await localWins(state, conflict.rel, conflict.remoteUpdatedMs)) {
    await keepRemoteVersion(ctx, conflict.rel, conflict.fileId, state)
    return
  }
  if (await fetchAndApply(ctx, conflict.fileId)) return
  await applyRemoteDeletion(ctx, conflict.rel, conflict.fileId, conflict.remoteUpdatedMs)
}

function dropPending(): void {
  setStatus({ pendingCount: Math.max(0, getSyncStatus().pendingCount - 1) })
}

/// One push pass over every file, or only over `rels` when given (an empty list sends only the settings).
export async function pushOnce(ctx: SyncPassContext, rels?: string[]): Promise<void> {
  const states = await getSyncStateAll()
  const { dirty, absent } = rels ? await collectDirtyFor(ctx, states, rels) : await collectDirty(ctx, states)
  const settingsPushed = await pushSettingsIfDirty(ctx, states.get(SETTINGS_SYNC_REL))
  if (dirty.length === 0 && absent.length === 0) {
    if (settingsPushed) setPassDone(ctx)
    return
  }
  setStatus({ syncing: true, pendingCount: dirty.length + absent.length })
  const conflicts: Conflict[] = []

  await mapLimit(dirty, CONCURRENCY, async (entry) => {
    if (ctx.stopped) return
    try {
      const body = await bodyOf(entry)
      if (body === null) return
      const fileId = await fileIdFor(ctx.connection.keys, entry.rel)
      const envelope = await encryptEnvelope(ctx.connection.keys, fileId, entry.rel, body)
      const result = await putFile(ctx.connection, fileId, envelope, entry.updatedMs)
      if (result.ok) await upsertSyncState(entry.rel, fileId, entry.hash, entry.updatedMs, false)
      else conflicts.push({ rel: entry.rel, fileId, remoteUpdatedMs: result.remoteUpdatedMs })
    } finally {
      dropPending()
    }
  })

  await mapLimit(absent, CONCURRENCY, async (state) => {
    if (ctx.stopped) return
    try {
      const updatedMs = timeAfterRemote(serverNow(), state)
      const result = await putFile(ctx.connection, state.file_id, null, updatedMs)
      if (result.ok) {
        await upsertSyncState(state.rel_path, state.file_id, null, updatedMs, true)
        ctx.hashCache.delete(state.rel_path)
      } else {
        conflicts.push({ rel: state.rel_path, fileId: state.file_id, remoteUpdatedMs: result.remoteUpdatedMs })
      }
    } finally {
      dropPending()
    }
  })

  for (const conflict of conflicts) {
    if (ctx.stopped) break
    try {
      await resolvePushConflict(ctx, conflict)
    } catch (error) {
      console.error(`[sync] push 충돌 해소 실패 (${conflict.rel}):`, error)
    }
  }
  setPassDone(ctx, { pendingCount: 0 })
}
