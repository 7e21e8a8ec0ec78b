/// The pages read from Notion, kept in memory and in the table `notion_page_cache` (50 each, fresh for
/// 30 minutes); the table is also the list of recently viewed pages. A generation moved by every
/// invalidation keeps results of reads begun earlier out of the cache.
import { changeListeners } from '../../data/changeListeners'
import { getDb } from '../../data/db'
import { nowIso } from '../../data/localTime'
import { dbTimeToMs } from '../../data/vaultTime'
import { NotionAuthError } from './notionAuth'
import { resetNotionSession } from './notionMcp'
import { normalizeNotionPageId, notionUrlFromId } from './notionIds'
import type { NotionPage, NotionRecentPage } from './notionPage'
import { detectNotionKind } from './notionKind'

export const NOTION_CACHE_TTL_MS = 30 * 60_000
export const NOTION_CACHE_MAX_ENTRIES = 50

interface CacheRow {
  page_id: string
  title: string
  url: string
  markdown: string
  last_edited: string
  fetched_at: string
}

const memory = new Map<string, { fetchedAt: string; page: NotionPage }>()
const listeners = changeListeners()
let generation = 0

/// The generation a read starts under; compare with `notionCacheGeneration()` when it ends.
export function notionCacheGeneration(): number {
  return generation
}

/// Fails a read begun under `startedUnder` once the connection has changed since: its answer may be
/// the other workspace's, so it is an authentication failure, never a reason to show a stale copy.
export function checkNotionGeneration(startedUnder: number): void {
  if (startedUnder !== generation) throw new NotionAuthError('노션 연결이 변경되어 조회를 중단했습니다.')
}

/// Calls `callback` after every cache write and invalidation; gives the function that removes it.
export function onNotionDataChanged(callback: () => void): () => void {
  return listeners.add(callback)
}

/// True while the page fetched at `fetchedAt` (database time) is younger than 30 minutes.
export function isNotionCacheFresh(fetchedAt: string, now: number = Date.now()): boolean {
  const at = dbTimeToMs(fetchedAt)
  return at !== null && now - at < NOTION_CACHE_TTL_MS
}

/// The page shown under the requested address: a web address as given, else the canonical one.
export function withTarget(page: NotionPage, requested: string): NotionPage {
  const trimmed = requested.trim()
  return { ...page, url: /^https?:/i.test(trimmed) ? trimmed : notionUrlFromId(page.id) }
}

function rowToPage(row: CacheRow): NotionPage {
  return { id: row.page_id, kind: detectNotionKind(row.markdown), title: row.title, url: row.url, markdown: row.markdown, lastEdited: row.last_edited }
}

/// The cached page of an address or id with its freshness, or null when none is cached.
export async function getCachedNotionPage(ref: string): Promise<{ page: NotionPage; fresh: boolean } | null> {
  const id = normalizeNotionPageId(ref)
  if (!id) return null
  const startedUnder = generation
  const held = memory.get(id)
  if (held) return { page: withTarget(held.page, ref), fresh: isNotionCacheFresh(held.fetchedAt) }
  try {
    const db = await getDb()
    const [row] = await db.select<CacheRow>('SELECT * FROM notion_page_cache WHERE page_id = ?', [id])
    if (startedUnder !== generation || !row) return null
    const page = rowToPage(row)
    memory.set(id, { fetchedAt: row.fetched_at, page })
    return { page: withTarget(page, ref), fresh: isNotionCacheFresh(row.fetched_at) }
  } catch (error) {
    console.warn('[노션] 영속 캐시 읽기 실패:', error)
    return null
  }
}

/// Keeps a page fetched under `fetchedUnder`, unless the cache was invalidated since.
export async function storeNotionPage(page: NotionPage, fetchedUnder: number): Promise<void> {
  if (fetchedUnder !== generation) return
  const fetchedAt = nowIso()
  memory.set(page.id, { fetchedAt, page })
  if (memory.size > NOTION_CACHE_MAX_ENTRIES) memory.delete(memory.keys().next().value!)
  try {
    const db = await getDb()
    await db.execute(
      'INSERT OR REPLACE INTO notion_page_cache (page_id, title, url, markdown, last_edited, fetched_at) VALUES (?, ?, ?, ?, ?, ?)',
      [page.id, page.title, page.url, page.markdown, page.lastEdited, fetchedAt],
    )
    // An invalidation while the row was on its way may have emptied the table before the row landed:
    // take back this row, and only this one.
    if (fetchedUnder !== generation) {
      await db.execute('DELETE FROM notion_page_cache WHERE page_id = ? AND fetched_at = ?', [page.id, fetchedAt])
    } else {
      await db.execute('DELETE FROM notion_page_cache WHERE page_id NOT IN (SELECT page_id FROM notion_page_cache ORDER BY fetched_at DESC LIMIT ?)', [
        NOTION_CACHE_MAX_ENTRIES,
      ])
    }
  } catch (error) {
    console.warn('[노션] 영속 캐시 쓰기 실패:', error)
  }
  listeners.notify()
}

/// The cached pages, newest fetch first, without their content; empty when the table cannot be read.
export async function listRecentNotionPages(limit = NOTION_CACHE_MAX_ENTRIES): Promise<NotionRecentPage[]> {
  try {
    const db = await getDb()
    const rows = await db.select<Omit<CacheRow, 'markdown'>>(
      'SELECT page_id, title, url, last_edited, fetched_at FROM notion_page_cache ORDER BY fetched_at DESC LIMIT ?',
      [limit],
    )
    return rows.map((row) => ({ id: row.page_id, title: row.title, url: row.url, lastEdited: row.last_edited, fetchedAt: row.fetched_at }))
  } catch (error) {
    console.warn('[노션] 최근 목록 읽기 실패:', error)
    return []
  }
}

/// Empties every Notion cache and forgets the MCP session; reads still in flight store nothing.
export async function invalidateNotionCache(): Promise<void> {
  generation++
  memory.clear()
  resetNotionSession()
  try {
    const db = await getDb()
    await db.execute('DELETE FROM notion_page_cache')
  } catch (error) {
    console.warn('[노션] 영속 캐시 삭제 실패:', error)
  }
  listeners.notify()
}

export function resetNotionCacheForTests(): void {
  memory.clear()
  listeners.clear()
  generation = 0
}
