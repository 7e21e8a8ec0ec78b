/// Taking one remote version into this device: the conflict rule, and writing or deleting the file
/// without a self-write mark, so that the vault watch imports it like any outside change.
import { uploadBytes } from '../attachments/attachmentFiles'
import { applyRemoteSettingsPayload, currentSyncedSettingsText } from '../settings/settingsStore'
import { SETTINGS_SYNC_REL } from '../settings/settingsPayload'
import { vaultDeleteReceived, vaultReadEntries, vaultWriteUnmarked } from '../vaultBridge'
import { sha256Hex } from '../vaultNames'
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

/// Fetches, decrypts and applies the server's version; false when the server has no such file.
export async function fetchAndApply(ctx: SyncPassContext, fileId: string): Promise<boolean> {
  return applyFetched(ctx, fileId, await getFile(ctx.connection, fileId))
}

/// Decrypts and applies a version fetched with `getFile`; false for none.
export async function applyFetched(ctx: SyncPassContext, fileId: string, remote: RemoteFile | null): Promise<boolean> {
  if (!remote) return false
  const { rel, body } = await decryptEnvelope(ctx.connection.keys, fileId, remote.blob)
  // The cipher binds the bytes to the file id; these bind the path to it and refuse a version older
  // than the one agreed, which a server replaying an earlier envelope would hand out.
  if ((await fileIdFor(ctx.connection.keys, rel)) !== fileId) throw new Error('envelope path does not match its file id')
  const agreed = await getSyncState(rel)
  if (agreed && remote.updatedMs < agreed.remote_updated_ms) throw new Error('server sent a version older than the agreed one')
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
