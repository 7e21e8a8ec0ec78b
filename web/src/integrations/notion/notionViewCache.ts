/// The short-lived caches of view metadata and view rows: 50 entries each, fresh for 30 minutes,
/// and emptied with the page cache, whose generation they follow.
import type { NotionRowsResult } from './notionDatabaseModel'
import { NOTION_CACHE_MAX_ENTRIES, NOTION_CACHE_TTL_MS, notionCacheGeneration } from './notionPageCache'

export interface NotionViewCache<T> {
  /// The value kept under `key` while it is fresh, else null.
  fresh(key: string): T | null
  /// Keeps a value read under generation `readUnder`, unless the caches were emptied since.
  store(key: string, value: T, readUnder: number): void
}

const caches: { clear(): void }[] = []

function viewCache<T>(): NotionViewCache<T> {
  const entries = new Map<string, { value: T; fetchedAt: number }>()
  let generation = notionCacheGeneration()
  // An invalidation since the last use empties this cache as well.
  const follow = () => {
    if (generation === notionCacheGeneration()) return
    entries.clear()
    generation = notionCacheGeneration()
  }
  caches.push({ clear: () => entries.clear() })
  return {
    fresh(key) {
      follow()
      const entry = entries.get(key)
      return entry && Date.now() - entry.fetchedAt < NOTION_CACHE_TTL_MS ? entry.value : null
    },
    store(key, value, readUnder) {
      follow()
      if (readUnder !== generation) return
      entries.set(key, { value, fetchedAt: Date.now() })
      if (entries.size > NOTION_CACHE_MAX_ENTRIES) entries.delete(entries.keys().next().value!)
    },
  }
}

/// The content text of a "notion-fetch" of a view or data-source reference, by that reference.
export const metadataCache = viewCache<string>()

/// Successful rows results, by the view address and the data source's properties.
export const viewRowsCache = viewCache<NotionRowsResult>()

export function resetNotionViewCachesForTests(): void {
  for (const cache of caches) cache.clear()
}
