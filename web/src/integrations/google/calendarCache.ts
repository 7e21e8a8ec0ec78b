/// Google calendar items per account, grid and selection: 24 entries in memory and in the table
/// google_event_cache, fresh for 300 s, with generations that keep stale fetches out.
import { changeListeners } from '../../data/changeListeners'
import { getDb } from '../../data/db'
import { nowIso } from '../../data/localTime'
import { dbTimeToMs } from '../../data/vaultTime'
import type { CalendarEvent } from './calendarModel'

export const CALENDAR_CACHE_TTL_MS = 300_000
export const CALENDAR_CACHE_MAX_ENTRIES = 24

interface Entry {
  fetchedAt: string
  items: CalendarEvent[]
}

const memory = new Map<string, Entry>()
const listeners = changeListeners()
let generation = 0

export function calendarCacheKey(email: string, gridStart: string, calendarIds: string[]): string {
  return `${email}|${gridStart}|${calendarIds.join(',')}`
}

export function cacheGeneration(): number {
  return generation
}

/// Fresh while the fetch is younger than 300 s; the stamp is the database's local time form.
export function isCalendarCacheFresh(fetchedAt: string, now: number = Date.now()): boolean {
  const at = dbTimeToMs(fetchedAt)
  return at !== null && now - at < CALENDAR_CACHE_TTL_MS
}

function parseCachedEvents(payload: string): CalendarEvent[] | null {
  let data: unknown
  try {
    data = JSON.parse(payload)
  } catch {
    return null
  }
  if (!Array.isArray(data)) return null
  return data.filter(
    (item): item is CalendarEvent =>
      item !== null && typeof item === 'object' && typeof item.date === 'string' && typeof item.title === 'string' && typeof item.sourceId === 'string',
  )
}

export async function getCachedEvents(key: string, now: number = Date.now()): Promise<{ items: CalendarEvent[]; fresh: boolean } | null> {
  const cached = memory.get(key)
  if (cached) return { items: cached.items, fresh: isCalendarCacheFresh(cached.fetchedAt, now) }
  try {
    const db = await getDb()
    const [row] = await db.select<{ payload: string; fetched_at: string }>(
      'SELECT payload, fetched_at FROM google_event_cache WHERE cache_key = ?',
      [key],
    )
    if (!row) return null
    const items = parseCachedEvents(row.payload)
    if (!items) return null
    memory.set(key, { fetchedAt: row.fetched_at, items })
    return { items, fresh: isCalendarCacheFresh(row.fetched_at, now) }
  } catch (error) {
    console.warn('[캘린더] 영속 캐시 읽기 실패:', error)
    return null
  }
}

/// Stores a fetch result unless an invalidation came after its generation was taken.
export async function setCachedEvents(key: string, items: CalendarEvent[], fetchGeneration: number): Promise<void> {
  if (fetchGeneration !== generation) return
  const fetchedAt = nowIso()
  memory.set(key, { fetchedAt, items })
  if (memory.size > CALENDAR_CACHE_MAX_ENTRIES) memory.delete(memory.keys().next().value!)
  try {
    const db = await getDb()
    await db.execute('INSERT OR REPLACE INTO google_event_cache (cache_key, payload, fetched_at) VALUES (?, ?, ?)', [
      key,
      JSON.stringify(items),
      fetchedAt,
    ])
    await db.execute(
      'DELETE FROM google_event_cache WHERE cache_key NOT IN ' +
        '(SELECT cache_key FROM google_event_cache ORDER BY fetched_at DESC LIMIT ?)',
      [CALENDAR_CACHE_MAX_ENTRIES],
    )
  } catch (error) {
    console.warn('[캘린더] 영속 캐시 쓰기 실패:', error)
  }
}

export async function invalidateCalendarCache(): Promise<void> {
  generation += 1
  memory.clear()
  try {
    const db = await getDb()
    await db.execute('DELETE FROM google_event_cache')
  } catch (error) {
    console.warn('[캘린더] 영속 캐시 삭제 실패:', error)
  }
  listeners.notify()
}

export function onCalendarDataChanged(listener: () => void): () => void {
  return listeners.add(listener)
}

/// Empties the memory side; for tests that start from a fresh database.
export function resetCalendarCacheForTests(): void {
  memory.clear()
  generation = 0
}
