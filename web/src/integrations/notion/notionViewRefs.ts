/// References of Notion views and data sources ("view://…", "collection://…", view links with
/// "?v="), choosing the view a link names, and the columns a view shows.
import type { NotionDatabase, NotionDataSource, NotionView } from './notionDatabaseModel'
import { normalizeNotionPageId, notionUrlFromId } from './notionIds'

const VIEW_ID = /^[0-9a-f]{32}$/

/// The reference without the "{{…}}" Notion wraps it in.
export function unwrapRef(ref: string): string {
  return ref.trim().replace(/^\{\{/, '').replace(/\}\}$/, '')
}

/// True when both references are given and name the same thing, dashes and letter case aside.
export function sameRef(a: string, b: string): boolean {
  const plain = (ref: string) => unwrapRef(ref).replace(/-/g, '').toLowerCase()
  return plain(a) !== '' && plain(a) === plain(b)
}

/// The view id (32 lower-case hexadecimal digits) of a "view://" reference or of a Notion page
/// address carrying it in "?v="; null for anything else.
export function notionViewId(text: string): string | null {
  const ref = unwrapRef(text)
  let raw: string
  if (ref.startsWith('view://')) {
    raw = ref.slice('view://'.length)
  } else {
    let url: URL
    try {
      url = new URL(ref)
    } catch {
      return null
    }
    if (!normalizeNotionPageId(ref) || url.searchParams.has('p')) return null
    raw = url.searchParams.get('v') ?? ''
  }
  const id = raw.replace(/-/g, '').toLowerCase()
  return VIEW_ID.test(id) ? id : null
}

/// The canonical address of the page with "?v=" and the view id, or null when either is missing.
export function notionViewUrl(page: string, viewRef: string): string | null {
  const pageId = normalizeNotionPageId(page)
  const viewId = notionViewId(viewRef)
  return pageId && viewId ? `${notionUrlFromId(pageId)}?v=${viewId}` : null
}

/// The address of a view of the database shown under `pageUrl`, or "".
export function databaseViewUrl(pageUrl: string, view: NotionView): string {
  return notionViewUrl(pageUrl, view.url) ?? ''
}

/// The same view, or views with the same view id.
export function isSameView(a: NotionView, b: NotionView): boolean {
  if (a === b) return true
  const id = notionViewId(a.url)
  return id !== null && id === notionViewId(b.url)
}

/// The view the page address names: the database's view of that id, else the stand-alone "링크의 뷰";
/// without a view id in the address, the first view, or null when there is none.
export function selectDatabaseView(database: NotionDatabase, pageUrl: string): NotionView | null {
  const wanted = notionViewId(pageUrl)
  if (!wanted) return database.views[0] ?? null
  return (
    database.views.find((view) => notionViewId(view.url) === wanted) ?? {
      name: '링크의 뷰',
      type: 'table',
      dataSourceUrl: '',
      displayProperties: [],
      sorts: [],
      url: pageUrl,
    }
  )
}

/// The title property's name first, then the view's shown properties, else all of the data source's.
export function columnsForView(view: NotionView, dataSource: NotionDataSource): string[] {
  const title = dataSource.properties.find((property) => property.type === 'title')?.name ?? null
  const rest = view.displayProperties.length > 0 ? view.displayProperties : dataSource.properties.map((property) => property.name)
  return [...(title !== null ? [title] : []), ...rest.filter((name) => name !== title)]
}
