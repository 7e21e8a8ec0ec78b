/// Links listed in a card file whose source card has not arrived yet, kept until it does.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import { ImportBatch } from './importBatch'
import type { KnownRows } from './knownRows'

export const PENDING_LINKS_KEY = 'vault_pending_links'

export type LinkKind = 'dep' | 'xlink'

export interface PendingLink {
  toUid: string
  fromUid: string
  kind: LinkKind
}

export const LINK_TABLES: Record<LinkKind, 'project_item_deps' | 'cross_project_links'> = {
  dep: 'project_item_deps',
  xlink: 'cross_project_links',
}

let pendingLinksCache: PendingLink[] | null = null

function isPendingLink(value: unknown): value is PendingLink {
  const entry = value as PendingLink | null
  return typeof entry === 'object' && entry !== null && typeof entry.toUid === 'string' && typeof entry.fromUid === 'string'
    && (entry.kind === 'dep' || entry.kind === 'xlink')
}

/// The stored list, read once per page.
export async function loadPendingLinks(): Promise<PendingLink[]> {
  if (pendingLinksCache) return pendingLinksCache
  const db = await getDb()
  const [row] = await db.select<{ value: string | null }>('SELECT value FROM app_settings WHERE key = ?', [PENDING_LINKS_KEY])
  let parsed: unknown = []
  try {
    parsed = JSON.parse(row?.value ?? '[]')
  } catch {
    // An unreadable list reads as empty.
  }
  pendingLinksCache = Array.isArray(parsed) ? parsed.filter(isPendingLink) : []
  return pendingLinksCache
}

/// The statement that stores the whole list.
export function pendingLinksSave(list: PendingLink[]): { sql: string; values: SqlValue[] } {
  return {
    sql: 'INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)',
    values: [PENDING_LINKS_KEY, JSON.stringify(list), new Date().toISOString()],
  }
}

/// Takes the list as stored, once the statement of `pendingLinksSave` has landed.
export function rememberPendingLinks(list: PendingLink[]): void {
  pendingLinksCache = list
}

/// Replaces the card's pending entries with its unresolved dependency and cross-link sources.
export function updatePendingLinks(batch: ImportBatch, toUid: string, deps: string[], xlinks: string[]): void {
  const stored = batch.pendingLinks
  const kept = stored.filter((entry) => entry.toUid !== toUid)
  if (kept.length === stored.length && deps.length === 0 && xlinks.length === 0) return
  batch.pendingLinks = [
    ...kept,
    ...deps.map((fromUid): PendingLink => ({ toUid, fromUid, kind: 'dep' })),
    ...xlinks.map((fromUid): PendingLink => ({ toUid, fromUid, kind: 'xlink' })),
  ]
}

/// Inserts the edges whose both ends now exist; true when one was inserted.
export async function resolvePendingLinks(known: KnownRows): Promise<boolean> {
  const batch = await ImportBatch.open(known)
  const stored = batch.pendingLinks
  if (stored.length === 0) return false
  await batch.known.loadItems(stored.flatMap((entry) => [entry.toUid, entry.fromUid]))
  const kept: PendingLink[] = []
  let inserted = 0
  for (const entry of stored) {
    if (!batch.known.item(entry.toUid)) continue
    if (!batch.known.item(entry.fromUid)) {
      kept.push(entry)
      continue
    }
    insertLinkByUids(batch, entry.kind, entry.fromUid, entry.toUid)
    inserted++
  }
  if (kept.length < stored.length) batch.pendingLinks = kept
  await batch.commit()
  if (inserted > 0) console.info(`[vault] 늦게 도착한 연결 복원: ${inserted}건`)
  return inserted > 0
}

/// Plans the edge between two cards named by uid; an edge already there stays.
export function insertLinkByUids(batch: ImportBatch, kind: LinkKind, fromUid: string, toUid: string): void {
  batch.execute(
    `INSERT OR IGNORE INTO ${LINK_TABLES[kind]} (from_item_id, to_item_id)
     SELECT f.id, t.id FROM project_items f, project_items t WHERE f.uid = ? AND t.uid = ?`,
    [fromUid, toUid],
  )
}

export function resetPendingLinksForTests(): void {
  pendingLinksCache = null
}
