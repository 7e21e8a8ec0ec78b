/// Imports the JSON side files: a card's search cards and an attachment's sidecar. The file always
/// wins; damaged files are skipped unrecorded so that they are tried again.
import type { SqlValue } from '../../host/sql'
import { nowIso } from '../localTime'
import type { VaultFile } from '../vaultBridge'
import { UID_RE } from '../vaultNames'
import { rfc3339ToDbTime } from '../vaultTime'
import type { ImportBatch } from './importBatch'
import { recordOnly } from './indexRecord'

type Json = Record<string, unknown>

function parseObject(file: VaultFile, warning: string): Json | null {
  try {
    const data: unknown = JSON.parse(file.text)
    if (data !== null && typeof data === 'object' && !Array.isArray(data)) return data as Json
  } catch {
    // Reported below.
  }
  console.warn(warning + file.rel)
  return null
}

const isUid = (value: unknown): value is string => typeof value === 'string' && UID_RE.test(value)
const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback)
const createdAt = (value: unknown): string => rfc3339ToDbTime(typeof value === 'string' ? value : null) ?? nowIso()

/// The card uid a search-card file belongs to, for the batch to look up before it plans the file.
export function cardsFileCardUids(file: VaultFile): string[] {
  try {
    const data = JSON.parse(file.text) as Json | null
    return isUid(data?.item) ? [data.item] : []
  } catch {
    // Reported when the file is applied.
    return []
  }
}

export function applyCardsFile(file: VaultFile, batch: ImportBatch): boolean {
  const data = parseObject(file, '[vault] 손상된 카드 파일 무시: ')
  if (!data || !isUid(data.item) || !Array.isArray(data.cards)) return false
  if (!batch.known.item(data.item)) return false
  batch.execute('DELETE FROM project_item_search_cards WHERE item_id = (SELECT id FROM project_items WHERE uid = ?)', [data.item])
  for (const entry of data.cards as unknown[]) {
    const card = (entry ?? {}) as Json
    batch.execute(
      `INSERT INTO project_item_search_cards (item_id, keyword, title, summary, query, sources, created_at)
       VALUES ((SELECT id FROM project_items WHERE uid = ?), ?, ?, ?, ?, ?, ?)`,
      [data.item, textOr(card.keyword, ''), textOr(card.title, ''), textOr(card.summary, ''), textOr(card.query, ''),
        card.sources === undefined ? '[]' : JSON.stringify(card.sources), createdAt(card.created)],
    )
  }
  recordOnly(batch, file, data.item, 'card')
  return true
}

const nullable = (value: unknown): SqlValue => (typeof value === 'string' || typeof value === 'number' ? value : null)

export function applyAttachmentMeta(file: VaultFile, batch: ImportBatch): boolean {
  const data = parseObject(file, '[vault] 손상된 첨부 사이드카 무시: ')
  if (!data || !isUid(data.id)) return false
  // The three columns the schema keeps non-null get their defaults when the sidecar leaves them out;
  // an owner card that is unknown leaves the attachment without one.
  batch.execute(
    `INSERT OR REPLACE INTO attachments (id, item_id, original_name, mime, size_bytes, width, height, display_path,
     original_path, display_size_bytes, display_width, display_height, description, created_at)
     VALUES (?, (SELECT id FROM project_items WHERE uid = ?), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    [data.id, typeof data.item === 'string' ? data.item : null, textOr(data.original_name, ''), textOr(data.mime, ''), nullable(data.size_bytes) ?? 0,
      nullable(data.width), nullable(data.height), nullable(data.display_path), nullable(data.original_path),
      nullable(data.display_size_bytes), nullable(data.display_width), nullable(data.display_height),
      nullable(data.description), createdAt(data.created)],
  )
  recordOnly(batch, file, data.id, 'attachment')
  return true
}
