/// Links listed in a card file whose source card has not arrived yet, kept until it does.
import { getDb } from '../db'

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

async function loadPendingLinks(): Promise<PendingLink[]> {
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

async function savePendingLinks(list: PendingLink[]): Promise<void> {
  pendingLinksCache = list
  const db = await getDb()
  await db.execute('INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)', [
    PENDING_LINKS_KEY,
    JSON.stringify(list),
    new Date().toISOString(),
  ])
}

/// Replaces the card's pending entries with its unresolved dependency and cross-link sources.
export async function updatePendingLinks(toUid: string, deps: string[], xlinks: string[]): Promise<void> {
  const stored = await loadPendingLinks()
  const kept = stored.filter((entry) => entry.toUid !== toUid)
  if (kept.length === stored.length && deps.length === 0 && xlinks.length === 0) return
  await savePendingLinks([
    ...kept,
    ...deps.map((fromUid): PendingLink => ({ toUid, fromUid, kind: 'dep' })),
    ...xlinks.map((fromUid): PendingLink => ({ toUid, fromUid, kind: 'xlink' })),
  ])
}

async function itemIdOf(uid: string): Promise<number | null> {
  const db = await getDb()
  const [row] = await db.select<{ id: number }>('SELECT id FROM project_items WHERE uid = ?', [uid])
  return row?.id ?? null
}

/// Inserts the edges whose both ends now exist; true when one was inserted.
export async function resolvePendingLinks(): Promise<boolean> {
  const stored = await loadPendingLinks()
  if (stored.length === 0) return false
  const db = await getDb()
  const kept: PendingLink[] = []
  let inserted = 0
  for (const entry of stored) {
    const toId = await itemIdOf(entry.toUid)
    if (toId === null) continue
    const fromId = await itemIdOf(entry.fromUid)
    if (fromId === null) {
      kept.push(entry)
      continue
    }
    await db.execute(`INSERT OR IGNORE INTO ${LINK_TABLES[entry.kind]} (from_item_id, to_item_id) VALUES (?, ?)`, [fromId, toId])
    inserted++
  }
  if (kept.length < stored.length) await savePendingLinks(kept)
  if (inserted > 0) console.info(`[vault] 늦게 도착한 연결 복원: ${inserted}건`)
  return inserted > 0
}

export function resetPendingLinksForTests(): void {
  pendingLinksCache = null
}
