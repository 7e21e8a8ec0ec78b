import { useMemo, useState } from 'react'
import { parseNotionDatabase } from '../../integrations/notion/notionDatabase'
import type { NotionRowsResult, NotionView, NotionViewTarget } from '../../integrations/notion/notionDatabaseModel'
import { UNTITLED, type NotionPage } from '../../integrations/notion/notionPage'
import { databaseViewUrl, isSameView, selectDatabaseView } from '../../integrations/notion/notionViewRefs'
import { openExternalUrl } from '../kit/externalLinks'
import { Cell } from './NotionCell'
import { useNotionViewRows, type NotionExport } from './useNotionViewRows'

export interface NotionDatabaseViewProps {
  /// A database page.
  page: NotionPage
  /// Above 0, the first load bypasses the caches.
  refreshToken: number
  /// Opens a Notion address in the panel.
  onOpen(url: string): void
  onExport(exported: NotionExport | null): void
  /// The address of the view shown.
  onViewChange(url: string): void
  onAuthError(): void
}

function ViewTabs({ views, chosen, onChoose }: { views: NotionView[]; chosen: NotionView | null; onChoose(view: NotionView): void }) {
  return (
    <div className="task-notion-tabs" role="tablist" aria-label="노션 뷰">
      {views.map((view, index) => {
        const on = chosen !== null && isSameView(view, chosen)
        return (
          <button key={view.url || index} type="button" role="tab" aria-selected={on} className={on ? 'task-notion-tab on' : 'task-notion-tab'} title={view.type} onClick={() => onChoose(view)}>
            {view.name}
          </button>
        )
      })}
    </div>
  )
}

/// The rows of a loaded view, the title column as buttons that open the row page in the panel.
export function NotionRowsTable({ target, result, onOpen }: { target: NotionViewTarget; result: NotionRowsResult; onOpen(url: string): void }) {
  const { columns, titleProperty, dataSource } = target
  if (result.rows.length === 0) return <div className="task-notion-empty">이 뷰의 조건에 맞는 행이 없습니다.</div>
  const propertyOf = (name: string) => dataSource.properties.find((property) => property.name === name)
  return (
    <div className="task-notion-table-wrap">
      <table className="task-notion-table">
        <thead>
          <tr>
            {columns.map((column) => (
              <th key={column}>{column}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {result.rows.map((row, index) => (
            <tr key={row.id || row.url || index}>
              {columns.map((column) => (
                <td key={column}>
                  {column === titleProperty ? (
                    <button type="button" className="task-notion-row-link" disabled={!row.url} onClick={() => onOpen(row.url)}>
                      {row.values[column] || UNTITLED}
                    </button>
                  ) : (
                    <Cell cell={row.cells?.[column] ?? { text: row.values[column] ?? '', items: [] }} prop={propertyOf(column)} onOpen={onOpen} />
                  )}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  )
}

function PropertyList({ target }: { target: NotionViewTarget }) {
  const { properties } = target.dataSource
  return (
    <details className="task-notion-props">
      <summary>속성 {properties.length}개</summary>
      <ul>
        {properties.map((property) => (
          <li key={property.name}>
            <span className="task-notion-prop-name">{property.name}</span>{' '}
            <span className="task-notion-row-meta">
              {property.type}
              {property.options.length > 0 && ` · 옵션 ${property.options.length}`}
              {property.readOnly && ' · 읽기 전용'}
            </span>
          </li>
        ))}
      </ul>
    </details>
  )
}

/// A Notion database as the table of its chosen view, with a tab per view and the data source's
/// property list.
export function NotionDatabaseView({ page, refreshToken, onOpen, onExport, onViewChange, onAuthError }: NotionDatabaseViewProps) {
  const database = useMemo(() => parseNotionDatabase(page.markdown), [page.markdown])
  const [chosen, setChosen] = useState<NotionView | null>(() => (database ? selectDatabaseView(database, page.url) : null))
  const { rows, retry } = useNotionViewRows(page, chosen, refreshToken, { onExport, onViewChange, onAuthError })

  const choose = (view: NotionView) => {
    onExport(null)
    setChosen(view)
    const address = databaseViewUrl(page.url, view)
    if (address) onViewChange(address)
  }
  const fullViewUrl = (rows.status === 'ready' && rows.target.viewUrl) || (chosen && databaseViewUrl(page.url, chosen)) || page.url

  return (
    <div className="task-notion-database">
      {database && database.views.length > 0 && <ViewTabs views={database.views} chosen={chosen} onChoose={choose} />}
      {rows.status === 'loading' && <div className="task-notion-empty">뷰의 행을 불러오는 중…</div>}
      {rows.status === 'error' && (
        <div className="task-notion-error">
          {rows.message}{' '}
          <button type="button" className="task-notion-retry" onClick={retry}>
            다시 시도
          </button>
        </div>
      )}
      {rows.status === 'ready' && (
        <>
          <NotionRowsTable target={rows.target} result={rows.result} onOpen={onOpen} />
          <div className="task-notion-db-foot">
            <span>
              {rows.target.dataSource.title} · {rows.result.rows.length}행{rows.result.hasMore && ' (일부만 표시 · 최대 100행)'}
            </span>
            <button type="button" className="task-notion-link" onClick={() => void openExternalUrl(fullViewUrl)}>
              노션에서 전체 보기
            </button>
          </div>
          <PropertyList target={rows.target} />
        </>
      )}
    </div>
  )
}
