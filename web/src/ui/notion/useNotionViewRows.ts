/// Loading the rows of the database view shown: every change of the page, the view, the refresh
/// token or a retry aborts the older load; the table's export is withdrawn while none is current.
import { useEffect, useRef, useState } from 'react'
import { NotionAuthError } from '../../integrations/notion/notionAuth'
import type { NotionRowsResult, NotionView, NotionViewTarget } from '../../integrations/notion/notionDatabaseModel'
import type { NotionPage } from '../../integrations/notion/notionPage'
import { rowsToMarkdownTable } from '../../integrations/notion/notionTable'
import { loadNotionView } from '../../integrations/notion/notionViews'
import { messageOr } from './formatEdited'

/// What "메모로 가져오기" stores for a database: the view's table and the address it came from.
export interface NotionExport {
  markdown: string
  url: string
}

export type NotionViewRows =
  | { status: 'loading' }
  | { status: 'ready'; target: NotionViewTarget; result: NotionRowsResult }
  | { status: 'error'; message: string }

export interface NotionViewCallbacks {
  onExport(exported: NotionExport | null): void
  onViewChange(url: string): void
  onAuthError(): void
}

const UNREADABLE_ROWS = '노션 행 응답 형식을 해석하지 못했습니다. 새로고침 후에도 계속되면 노션에서 확인해 주세요.'

/// The table of the loaded rows, with a note under it when Notion holds more than were loaded.
export function viewExport(target: NotionViewTarget, result: NotionRowsResult): NotionExport {
  const table = rowsToMarkdownTable(target.columns, result.rows, target.titleProperty)
  const note = result.hasMore ? `\n\n> 일부 행 ${result.rows.length}개만 가져왔습니다. 전체 내용은 노션에서 확인하세요.` : ''
  return { markdown: table + note, url: target.viewUrl }
}

/// The rows of `view` of the database page, and a retry that loads them again past the caches;
/// `refreshToken` above 0 makes the first load bypass the caches too.
export function useNotionViewRows(
  page: NotionPage,
  view: NotionView | null,
  refreshToken: number,
  callbacks: NotionViewCallbacks,
): { rows: NotionViewRows; retry(): void } {
  const [rows, setRows] = useState<NotionViewRows>({ status: 'loading' })
  const [retries, setRetries] = useState(0)
  const bypass = useRef(refreshToken > 0)
  const latest = useRef(callbacks)
  latest.current = callbacks
  const pageRef = useRef(page)
  pageRef.current = page

  const { url, markdown } = page
  useEffect(() => {
    const controller = new AbortController()
    latest.current.onExport(null)
    setRows({ status: 'loading' })
    loadNotionView(pageRef.current, view ?? undefined, bypass.current, controller.signal).then(
      ({ target, result }) => {
        if (controller.signal.aborted) return
        if (result.status !== 'success') {
          setRows({ status: 'error', message: UNREADABLE_ROWS })
          return
        }
        bypass.current = false
        setRows({ status: 'ready', target, result })
        latest.current.onViewChange(target.viewUrl)
        latest.current.onExport(viewExport(target, result))
      },
      (error: unknown) => {
        if (controller.signal.aborted) return
        setRows({ status: 'error', message: messageOr(error, '행을 불러오지 못했습니다.') })
        if (error instanceof NotionAuthError) latest.current.onAuthError()
      },
    )
    return () => {
      controller.abort()
      latest.current.onExport(null)
    }
  }, [url, markdown, view, refreshToken, retries])

  const retry = () => {
    bypass.current = true
    setRetries((count) => count + 1)
  }
  return { rows, retry }
}
