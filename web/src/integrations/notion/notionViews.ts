/// Resolving a database view far enough to query it, with one metadata fetch of the view or of its
/// data source where the database's own description leaves it out, and querying its rows.
import { callNotionTool } from './notionMcp'
import { parseNotionDatabase } from './notionDatabase'
import { ROWS_LIMIT, type NotionDatabase, type NotionRowsResult, type NotionView, type NotionViewTarget } from './notionDatabaseModel'
import { toDashedUuid } from './notionIds'
import type { NotionPage } from './notionPage'
import { checkNotionGeneration, notionCacheGeneration } from './notionPageCache'
import { notionContentText } from './notionParsers'
import { parseQueryRows } from './notionRows'
import { metadataCache, viewRowsCache } from './notionViewCache'
import { columnsForView, databaseViewUrl, notionViewId, sameRef, selectDatabaseView } from './notionViewRefs'

// Makes any metadata answer read as a database.
const titled = (title: string, content: string) => `[The title of this Database is: ${title}\n${content}`

/// The content text of a "notion-fetch" of a view or data-source reference, from the cache while
/// fresh unless `refresh`; fails when the answer holds neither a view with its data source nor a
/// data source with properties.
export async function fetchMetadata(ref: string, refresh: boolean): Promise<string> {
  const cached = refresh ? null : metadataCache.fresh(ref)
  if (cached !== null) return cached
  const startedUnder = notionCacheGeneration()
  const result = await callNotionTool('notion-fetch', { id: ref })
  checkNotionGeneration(startedUnder)
  const content = notionContentText(result.structured, result.text)
  const read = parseNotionDatabase(titled('메타데이터', content))
  if (!read?.views.some((view) => view.dataSourceUrl) && !read?.dataSources.some((source) => source.properties.length > 0)) {
    throw new Error('노션의 뷰 또는 데이터소스 응답을 해석하지 못했습니다. 다시 시도해 주세요.')
  }
  metadataCache.store(ref, content, startedUnder)
  return content
}

async function metadataDatabase(ref: string, database: NotionDatabase, refresh: boolean): Promise<NotionDatabase> {
  return parseNotionDatabase(titled(database.title, await fetchMetadata(ref, refresh)))!
}

/// The view chosen (else the one the page address names) with its data source, address and columns.
export async function resolveNotionView(page: NotionPage, chosen: NotionView | undefined, refresh: boolean): Promise<NotionViewTarget> {
  const database = parseNotionDatabase(page.markdown)
  if (!database) throw new Error('데이터베이스 정보를 해석하지 못했습니다. 새로고침해 주세요.')
  let view = chosen ?? selectDatabaseView(database, page.url)
  if (!view) throw new Error('데이터베이스의 뷰를 찾지 못했습니다. 노션에서 뷰 링크를 복사해 열어 주세요.')
  const viewUrl = databaseViewUrl(page.url, view)
  if (!viewUrl) throw new Error('뷰 주소를 해석하지 못했습니다. 노션에서 뷰 링크를 복사해 열어 주세요.')
  if (!view.dataSourceUrl) {
    const viewId = notionViewId(viewUrl)!
    const described = await metadataDatabase(`view://${toDashedUuid(viewId)}`, database, refresh)
    const found =
      described.views.find((candidate) => candidate.dataSourceUrl && notionViewId(candidate.url) === viewId) ??
      described.views.find((candidate) => candidate.dataSourceUrl && !candidate.url)
    if (!found) throw new Error('선택한 뷰의 데이터소스를 해석하지 못했습니다. 새로고침해 주세요.')
    view = { ...found, url: viewUrl }
  }
  const dataSourceUrl = view.dataSourceUrl
  let dataSource = database.dataSources.find((source) => sameRef(source.url, dataSourceUrl))
  if (!dataSource?.properties.length) {
    const described = await metadataDatabase(dataSourceUrl, database, refresh)
    const withProperties = described.dataSources.filter((source) => source.properties.length > 0)
    dataSource = withProperties.find((source) => sameRef(source.url, dataSourceUrl)) ?? withProperties.find((source) => !source.url)
  }
  if (!dataSource?.properties.length) throw new Error('데이터소스의 속성을 해석하지 못했습니다. 새로고침해 주세요.')
  return {
    view,
    dataSource,
    viewUrl,
    columns: columnsForView(view, dataSource),
    titleProperty: dataSource.properties.find((property) => property.type === 'title')?.name ?? null,
  }
}

/// The first 100 rows of the view, from the cache while fresh unless `refresh`; only successful
/// results are cached.
export async function queryNotionRows(target: NotionViewTarget, refresh: boolean): Promise<NotionRowsResult> {
  const key = JSON.stringify([target.viewUrl, target.dataSource.properties])
  const cached = refresh ? null : viewRowsCache.fresh(key)
  if (cached) return cached
  const startedUnder = notionCacheGeneration()
  const answer = await callNotionTool('notion-query-data-sources', { data: { mode: 'view', view_url: target.viewUrl } })
  checkNotionGeneration(startedUnder)
  const parsed = parseQueryRows(answer.structured, answer.text, target.dataSource.properties)
  const result = { ...parsed, rows: parsed.rows.slice(0, ROWS_LIMIT), hasMore: parsed.hasMore || parsed.rows.length > ROWS_LIMIT }
  if (result.status === 'success') viewRowsCache.store(key, result, startedUnder)
  return result
}

function stopWhenAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new DOMException('뷰 조회가 취소되었습니다.', 'AbortError')
}

/// The view resolved and its rows queried. An aborted load fails at its next step with an
/// "AbortError"; requests already sent run to their end.
export async function loadNotionView(
  page: NotionPage,
  view?: NotionView,
  refresh = false,
  signal?: AbortSignal,
): Promise<{ target: NotionViewTarget; result: NotionRowsResult }> {
  stopWhenAborted(signal)
  const target = await resolveNotionView(page, view, refresh)
  stopWhenAborted(signal)
  const result = await queryNotionRows(target, refresh)
  stopWhenAborted(signal)
  return { target, result }
}
