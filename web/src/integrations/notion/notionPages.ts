/// Reading Notion pages and searching them through the MCP tools, with the page cache in front, and
/// connecting or disconnecting with every cache emptied.
import { connectNotion, disconnectNotion, NotionAuthError, saveNotionWorkspaceName } from './notionAuth'
import { normalizeNotionPageId, toDashedUuid } from './notionIds'
import { callNotionTool } from './notionMcp'
import type { NotionPage, NotionSearchHit } from './notionPage'
import { checkNotionGeneration, getCachedNotionPage, invalidateNotionCache, notionCacheGeneration, storeNotionPage, withTarget } from './notionPageCache'
import { parseFetchedPage, parseSearchResults } from './notionParsers'

const NOT_A_PAGE = '노션 페이지 주소(또는 id)가 아닙니다.'

/// The page of an address or id, always read from Notion, and cached.
export async function fetchNotionPage(ref: string): Promise<NotionPage> {
  const id = normalizeNotionPageId(ref)
  if (!id) throw new Error(NOT_A_PAGE)
  const startedUnder = notionCacheGeneration()
  const trimmed = ref.trim()
  const result = await callNotionTool('notion-fetch', { id: /^https?:/i.test(trimmed) ? trimmed : toDashedUuid(id) })
  checkNotionGeneration(startedUnder)
  const page = withTarget(parseFetchedPage(result.structured, result.text, id), ref)
  await storeNotionPage(page, startedUnder)
  checkNotionGeneration(startedUnder)
  return page
}

/// The page of an address or id: a fresh cached copy, else read from Notion; when that read fails,
/// a stale copy, except after an authentication failure.
export async function getNotionPage(ref: string, refresh = false): Promise<NotionPage> {
  if (!normalizeNotionPageId(ref)) throw new Error(NOT_A_PAGE)
  const cached = refresh ? null : await getCachedNotionPage(ref)
  if (cached?.fresh) return cached.page
  try {
    return await fetchNotionPage(ref)
  } catch (error) {
    if (cached && !(error instanceof NotionAuthError)) return cached.page
    throw error
  }
}

/// At most `limit` pages matching the query; a blank query asks nothing. Not cached.
export async function searchNotionPages(query: string, limit = 20): Promise<NotionSearchHit[]> {
  const trimmed = query.trim()
  if (!trimmed) return []
  const result = await callNotionTool('notion-search', { query: trimmed, page_size: limit })
  return parseSearchResults(result.structured, result.text).slice(0, limit)
}

/// The name of the workspace the connection reached, stored with the connection.
export async function verifyNotionWorkspace(): Promise<string> {
  const startedUnder = notionCacheGeneration()
  const result = await callNotionTool('notion-fetch', { id: 'self' })
  checkNotionGeneration(startedUnder)
  let value = result.structured
  if (value === undefined) {
    try {
      value = JSON.parse(result.text)
    } catch {
      value = undefined
    }
  }
  const self = (value as { self?: { workspace?: { name?: unknown }; workspace_name?: unknown } } | undefined)?.self
  const name = self?.workspace?.name ?? self?.workspace_name
  if (typeof name !== 'string' || !name.trim()) throw new Error('연결된 노션 워크스페이스를 확인하지 못했습니다. 다시 시도해 주세요.')
  await saveNotionWorkspaceName(name)
  return name
}

/// Connects, empties the caches and the session, and gives the verified workspace name.
export async function connectNotionAndReset(): Promise<string> {
  await connectNotion()
  await invalidateNotionCache()
  return verifyNotionWorkspace()
}

/// Disconnects and empties the caches and the session.
export async function disconnectNotionAndClear(): Promise<void> {
  await disconnectNotion()
  await invalidateNotionCache()
}
