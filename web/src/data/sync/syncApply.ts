/// Taking one remote version into this device: the conflict rule, and writing or deleting the file
/// without a self-write mark, so that the vault watch imports it like any outside change.
import { uploadBytes } from '../attachments/attachmentFiles'
import { classifyRel } from '../reconcile/fileClass'
import { applyRemoteSettingsPayload, currentSyncedSettingsText } from '../settings/settingsStore'
import { SETTINGS_SYNC_REL } from '../settings/settingsPayload'
import { vaultDeleteReceived, vaultReadEntries, vaultWriteUnmarked } from '../vaultBridge'
import { sha256Hex } from '../vaultNames'
import { keepConflictCopy, needsConflictCopy } from './conflictCopy'
import { getFile, type RemoteFile } from './syncClient'
import type { SyncPassContext } from './syncContext'
import { decryptEnvelope } from './syncEnvelope'
import { binaryHash, classifyFile, isVirtualRel } from './syncFiles'
import { fileIdFor } from './syncKeys'
import { getSyncState, upsertSyncState, type SyncStateRow } from './syncState'

const ATTACHMENTS_PREFIX = 'attachments/'

/// True when the local text changed since the last agreement and is newer than the remote version.
/// Attachments never win: once agreed they do not change.
export async function localWins(state: SyncStateRow | undefined, rel: string, remoteUpdatedMs: number): Promise<boolean> {
  if (!state || state.deleted === 1 || classifyFile(rel) !== 'text') return false
  const [file] = await vaultReadEntries([rel])
  if (!file) return false
  return sha256Hex(file.text) !== state.last_synced_hash && file.mtime_ms > remoteUpdatedMs
}

interface RemoteVersion {
  rel: string
  body: Uint8Array
  updatedMs: number
  agreed: SyncStateRow | undefined
}

/// Fetches and decrypts the server's version; null when the server has no such file.
async function fetchRemote(ctx: SyncPassContext, fileId: string): Promise<RemoteVersion | null> {
  return openRemote(ctx, fileId, await getFile(ctx.connection, fileId))
}

/// Decrypts a version fetched with `getFile`; null for none.
async function openRemote(ctx: SyncPassContext, fileId: string, remote: RemoteFile | null): Promise<RemoteVersion | null> {
  if (!remote) return null
  const { rel, body } = await decryptEnvelope(ctx.connection.keys, fileId, remote.blob)
  // The cipher binds the bytes to the file id; these bind the path to it and refuse a version older
  // than the one agreed, which a server replaying an earlier envelope would hand out.
  if ((await fileIdFor(ctx.connection.keys, rel)) !== fileId) throw new Error('envelope path does not match its file id')
  const agreed = await getSyncState(rel)
  if (agreed && remote.updatedMs < agreed.remote_updated_ms) throw new Error('server sent a version older than the agreed one')
  return { rel, body, updatedMs: remote.updatedMs, agreed }
}

/// Before the remote text replaces a local card that changed since the agreement, keeps the local one.
async function keepLocalBeforeOverwrite(rel: string, agreed: SyncStateRow | undefined, text: string): Promise<void> {
  if (!agreed || classifyRel(rel) !== 'item') return
  const [local] = await vaultReadEntries([rel])
  if (local && needsConflictCopy(rel, agreed, local.text, text)) await keepConflictCopy(rel, local.text)
}

/// When the local card wins over a remote version that this device never saw, keeps that version as
/// a copy and records it as seen, so that the local one is sent over it and it is not copied again.
export async function keepRemoteVersion(ctx: SyncPassContext, rel: string, fileId: string, state: SyncStateRow | undefined): Promise<void> {
  if (!state || classifyRel(rel) !== 'item') return
  const remote = await fetchRemote(ctx, fileId)
  if (!remote || remote.rel !== rel) return
  const text = new TextDecoder().decode(remote.body)
  const [local] = await vaultReadEntries([rel])
  if (!local || !needsConflictCopy(rel, state, text, local.text)) return
  await keepConflictCopy(rel, text)
  await upsertSyncState(rel, fileId, sha256Hex(text), remote.updatedMs, false)
}

/// Fetches, decrypts and applies the server's version; false when the server has no such file.
export async function fetchAndApply(ctx: SyncPassContext, fileId: string): Promise<boolean> {
  return applyRemote(ctx, fileId, await fetchRemote(ctx, fileId))
}

/// Decrypts and applies a version fetched with `getFile`; false for none.
export async function applyFetched(ctx: SyncPassContext, fileId: string, fetched: RemoteFile | null): Promise<boolean> {
  return applyRemote(ctx, fileId, await openRemote(ctx, fileId, fetched))
}

async function applyRemote(ctx: SyncPassContext, fileId: string, remote: RemoteVersion | null): Promise<boolean> {
  if (!remote) return false
  const { rel, body, agreed } = remote
  const record = (hash: string | null) => upsertSyncState(rel, fileId, hash, remote.updatedMs, false)
  if (rel === SETTINGS_SYNC_REL) {
    const localNewer = await applyRemoteSettingsPayload(new TextDecoder().decode(body))
    // With something newer here the agreement stays open, so that the next push sends it.
    await record(localNewer ? null : sha256Hex(await currentSyncedSettingsText()))
    return true
  }
  if (isVirtualRel(rel)) {
    console.warn(`[sync] 알 수 없는 가상 파일이라 적용하지 않습니다: ${rel}`)
    await record(null)
    return true
  }
  const kind = classifyFile(rel)
  if (kind === 'text') {
    const text = new TextDecoder().decode(body)
    await keepLocalBeforeOverwrite(rel, agreed, text)
    const entry = await vaultWriteUnmarked(rel, text)
    const hash = sha256Hex(text)
    ctx.hashCache.set(rel, { mtime_ms: entry.mtime_ms, size: entry.size, hash })
    await record(hash)
  } else if (kind === 'binary') {
    try {
      await uploadBytes(rel.slice(ATTACHMENTS_PREFIX.length), new Blob([new Uint8Array(body)]))
    } catch (error) {
      if (!String(error instanceof Error ? error.message : error).includes('이미 존재')) throw error
    }
    await record(binaryHash(body.length))
  } else {
    console.warn(`[sync] 지원하지 않는 파일 형식이라 적용하지 않습니다: ${rel}`)
    await record(null)
  }
  return true
}

/// Deletes the local copy of a file the server holds as deleted, and records the deletion.
export async function applyRemoteDeletion(ctx: SyncPassContext, rel: string, fileId: string, remoteUpdatedMs: number): Promise<void> {
  await vaultDeleteReceived(rel).catch(() => undefined)
  ctx.hashCache.delete(rel)
  await upsertSyncState(rel, fileId, null, remoteUpdatedMs, true)
}
