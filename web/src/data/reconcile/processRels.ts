/// Applies a set of changed and vanished vault paths to the database, one guarded file at a time.
import { emit } from '../../host/events'
import { getDb } from '../db'
import type { VaultFile } from '../vaultBridge'
import { sha256Hex } from '../vaultNames'
import { applyAttachmentMeta, applyCardsFile } from './applySideFiles'
import { applyFolderFile } from './applyFolderFile'
import { applyItemFile } from './applyItemFile'
import { applyTombstone, handleMissing } from './deletions'
import { classifyRel, KIND_ORDER, type FileClass } from './fileClass'
import { resolvePendingLinks } from './pendingLinks'
import { readEntriesSkippingBad } from './readEntries'

type Apply = (file: VaultFile, hash: string) => Promise<boolean>

const APPLY: Record<Exclude<FileClass, 'other'>, Apply> = {
  folder: applyFolderFile,
  item: applyItemFile,
  cards: applyCardsFile,
  'attachment-meta': applyAttachmentMeta,
  tombstone: applyTombstone,
}

const depth = (rel: string) => rel.split('/').length

/// Tells the open views that the database changed because of vault files.
export async function notifyUi(): Promise<void> {
  await emit('data-changed', 'vault')
}

async function applyOne(file: VaultFile, apply: Apply): Promise<boolean> {
  const hash = await sha256Hex(file.text)
  const db = await getDb()
  const [indexed] = await db.select<{ last_hash: string | null }>('SELECT last_hash FROM vault_index WHERE rel_path = ?', [file.rel])
  if (indexed && indexed.last_hash === hash) {
    // Already imported, or written by the page itself.
    await db.execute('UPDATE vault_index SET mtime_ms = ?, size = ? WHERE rel_path = ?', [file.mtime_ms, file.size, file.rel])
    return false
  }
  return apply(file, hash)
}

/// True when the database changed.
export async function processRels(changed: string[], missing: string[]): Promise<boolean> {
  const files = (await readEntriesSkippingBad(changed)).filter((file): file is VaultFile => Boolean(file))
  let dbChanged = false
  for (const kind of KIND_ORDER) {
    const ofKind = files.filter((file) => classifyRel(file.rel) === kind).sort((a, b) => depth(a.rel) - depth(b.rel))
    for (const file of ofKind) {
      try {
        if (await applyOne(file, APPLY[kind])) dbChanged = true
      } catch (error) {
        console.warn(`[vault] 파일 반영 실패(건너뜀): ${file.rel}`, error)
      }
    }
  }
  for (const rel of missing) {
    try {
      if (await handleMissing(rel)) dbChanged = true
    } catch (error) {
      console.warn(`[vault] 삭제 반영 실패(건너뜀): ${rel}`, error)
    }
  }
  try {
    if (await resolvePendingLinks()) dbChanged = true
  } catch (error) {
    console.warn('[vault] 펜딩 연결 해소 실패 (다음 reconcile에서 재시도):', error)
  }
  return dbChanged
}
