/// The page model of Notion reads: pages, search hits and recently viewed pages.

export interface NotionPage {
  /// 32 lower-case hexadecimal digits.
  id: string
  kind: 'page' | 'database'
  /// At most 200 characters.
  title: string
  /// The address the page is shown under.
  url: string
  /// Notion-flavoured markdown as Notion returned it.
  markdown: string
  lastEdited: string
}

export interface NotionSearchHit {
  id: string
  title: string
  url: string
  /// The parent or breadcrumb text, or "".
  path: string
}

export interface NotionRecentPage {
  id: string
  title: string
  url: string
  lastEdited: string
  fetchedAt: string
}

export const UNTITLED = '(제목 없음)'
