import { ArrowLeft, BookOpen, ExternalLink, RefreshCw, Unplug, X } from 'lucide-react'
import { useEffect, useRef, type MouseEvent, type RefObject } from 'react'
import { isNotionUrl } from '../../integrations/notion/notionIds'
import { NOTION_PAGE_DOMAIN } from '../../integrations/notion/notionConfig'
import { NOTION_IMPORT_FOLDER } from '../../integrations/notion/notionImport'
import { notionToGfm } from '../../integrations/notion/notionToGfm'
import { openExternalUrl } from '../kit/externalLinks'
import { Markdown } from '../markdown/Markdown'
import { useOutsideClose } from '../todoPanel/useOutsideClose'
import { formatEdited } from './formatEdited'
import { NotionDatabaseView } from './NotionDatabaseView'
import { useNotionPanel, type NotionPanel } from './useNotionPanel'

export const PANEL_WIDTH = 480
const FOCUS_DELAY_MS = 220

export interface NotionSidePanelProps {
  open: boolean
  onClose(): void
  /// The header button that toggles the panel: pressing it is not an outside press.
  ignoreCloseRef?: RefObject<HTMLElement | null>
  /// A memo was imported into this folder.
  onImported?(folderId: number): void
}

function Messages({ notice, error }: { notice: string; error: string }) {
  return (
    <>
      {notice && <div className="task-notion-notice">{notice}</div>}
      {error && <div className="task-notion-error">{error}</div>}
    </>
  )
}

function ConnectView({ panel }: { panel: NotionPanel }) {
  const { action, notice, error } = panel.state
  return (
    <div className="task-notion-connect">
      <p>노션 계정을 연결하면 노션 페이지를 여기서 검색·열람하고 메모로 가져올 수 있어요. AI 채팅에서도 노션 내용을 찾아 답합니다.</p>
      <p className="task-notion-hint">연결 시 브라우저가 열리며, 노션에서 이 앱이 볼 수 있는 페이지를 고르게 됩니다. 읽기 전용으로만 사용합니다.</p>
      <button type="button" className="primary" disabled={action !== 'none'} onClick={panel.connect}>
        {action === 'connect' ? '연결 중…' : '노션 연결'}
      </button>
      <Messages notice={notice} error={error} />
    </div>
  )
}

function ListView({ panel, searchInput }: { panel: NotionPanel; searchInput: RefObject<HTMLInputElement | null> }) {
  const { query, results, searching, recent, error } = panel.state
  return (
    <div className="task-notion-list">
      <div className="task-notion-search">
        <input
          ref={searchInput}
          type="search"
          value={query}
          placeholder={`노션 페이지 검색 또는 ${NOTION_PAGE_DOMAIN} 주소 붙여넣기`}
          onChange={(event) => panel.setQuery(event.target.value)}
        />
        {query && (
          <button type="button" className="task-notion-clear" title="지우기" aria-label="지우기" onClick={() => panel.setQuery('')}>
            <X size={14} />
          </button>
        )}
      </div>
      {error && <div className="task-notion-error">{error}</div>}
      {results !== null ? (
        <section>
          <h3>{searching ? '검색 중…' : `검색 결과 ${results.length}건`}</h3>
          {!searching && results.length === 0 && <div className="task-notion-empty">검색 결과가 없습니다.</div>}
          {results.map((hit) => (
            <button key={hit.id} type="button" className="task-notion-row" onClick={() => panel.openPage(hit.url || hit.id)}>
              <span className="task-notion-row-title">{hit.title}</span>
              {hit.path && <span className="task-notion-row-meta">{hit.path}</span>}
            </button>
          ))}
        </section>
      ) : (
        <section>
          <h3>{searching ? '검색 중…' : '최근 본 페이지'}</h3>
          {recent.length === 0 && <div className="task-notion-empty">아직 본 페이지가 없어요. 위에서 검색해 보세요.</div>}
          {recent.map((entry) => (
            <button key={entry.id} type="button" className="task-notion-row" onClick={() => panel.openPage(entry.url || entry.id)}>
              <span className="task-notion-row-title">{entry.title}</span>
              {entry.lastEdited && <span className="task-notion-row-meta">수정 {formatEdited(entry.lastEdited)}</span>}
            </button>
          ))}
        </section>
      )}
    </div>
  )
}

function PageView({ panel }: { panel: NotionPanel }) {
  const { page, loading, stale, action, notice, error, databaseRefresh } = panel.state
  if (!page) return null
  // Links inside the page: Notion pages open here, everything else in the system's browser.
  const followLink = (event: MouseEvent) => {
    const anchor = (event.target as Element).closest('a[href]')
    const href = anchor?.getAttribute('href') ?? ''
    if (!/^https?:/i.test(href)) return
    event.preventDefault()
    if (isNotionUrl(href)) panel.openPage(href)
    else void openExternalUrl(href)
  }
  return (
    <div className="task-notion-page">
      <div className="task-notion-actions">
        <button type="button" title="노션에서 다시 읽기" disabled={loading} onClick={panel.refreshPage}>
          <RefreshCw size={14} className={loading ? 'spin' : undefined} /> 새로고침
        </button>
        {page.url && (
          <button type="button" title="브라우저에서 열기" onClick={() => void openExternalUrl(page.url)}>
            <ExternalLink size={14} /> 노션에서 열기
          </button>
        )}
        <button type="button" className="primary" title={`'${NOTION_IMPORT_FOLDER}' 폴더에 메모로 저장`} disabled={action !== 'none' || !panel.canImport} onClick={panel.importPage}>
          {action === 'import' ? '가져오는 중…' : '메모로 가져오기'}
        </button>
      </div>
      {(page.lastEdited || stale) && (
        <div className="task-notion-meta">
          {page.lastEdited && <span>수정 {formatEdited(page.lastEdited)}</span>}
          {stale && <span className="task-notion-stale">{loading ? '갱신 중…' : '캐시본'}</span>}
        </div>
      )}
      <Messages notice={notice} error={error} />
      <div className="task-notion-content" onClick={followLink}>
        {loading && !page.markdown ? (
          <div className="task-notion-empty">불러오는 중…</div>
        ) : page.kind === 'database' && page.markdown ? (
          <NotionDatabaseView
            key={`${page.id} ${page.url} ${databaseRefresh}`}
            page={page}
            refreshToken={databaseRefresh}
            onOpen={(url) => panel.openPage(url)}
            onExport={panel.setExport}
            onViewChange={panel.setViewAddress}
            onAuthError={panel.authFailed}
          />
        ) : (
          <Markdown text={notionToGfm(page.markdown)} />
        )}
      </div>
    </div>
  )
}

/// The Notion panel beside the board: connect, search, recently viewed pages, a page converted to
/// markdown or a database as the table of its view, and importing either as a memo.
export function NotionSidePanel({ open, onClose, ignoreCloseRef, onImported }: NotionSidePanelProps) {
  const root = useRef<HTMLElement>(null)
  const searchInput = useRef<HTMLInputElement>(null)
  const panel = useNotionPanel(open, onImported)
  const { read, connected, workspaceName, page, query, action } = panel.state

  useOutsideClose(open, root, ignoreCloseRef, onClose)

  useEffect(() => {
    if (!open) return
    const workspace = root.current?.closest('.task-view')
    if (workspace && workspace.scrollLeft !== 0) workspace.scrollLeft = 0
  }, [open])

  const pageShown = page !== null
  useEffect(() => {
    if (!open || !connected || pageShown) return
    const timer = setTimeout(() => searchInput.current?.focus({ preventScroll: true }), FOCUS_DELAY_MS)
    return () => clearTimeout(timer)
  }, [open, connected, pageShown])

  // Escape leaves the page first, then clears the search, then closes the panel.
  const latest = useRef({ pageShown, query, panel, onClose })
  latest.current = { pageShown, query, panel, onClose }
  useEffect(() => {
    if (!open) return
    const press = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      const now = latest.current
      if (now.pageShown) now.panel.leavePage()
      else if (now.query) now.panel.setQuery('')
      else now.onClose()
    }
    window.addEventListener('keydown', press, true)
    return () => window.removeEventListener('keydown', press, true)
  }, [open])

  const title = page ? page.title : workspaceName ? `노션 · ${workspaceName}` : '노션'
  return (
    <aside ref={root} className={open ? 'task-notion-panel open' : 'task-notion-panel'} style={{ width: PANEL_WIDTH }} aria-hidden={!open} data-own-links>
      <div className="task-notion-head">
        {page ? (
          <button type="button" className="task-notion-head-btn" title="목록으로" aria-label="목록으로" onClick={panel.leavePage}>
            <ArrowLeft size={16} />
          </button>
        ) : (
          <BookOpen size={16} />
        )}
        <span className="task-notion-title">{title}</span>
        {connected && !page && (
          <button type="button" className="task-notion-head-btn" title="연결 해제" aria-label="연결 해제" disabled={action !== 'none'} onClick={panel.disconnect}>
            <Unplug size={16} />
          </button>
        )}
        <button type="button" className="task-notion-head-btn" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
      <div className="task-notion-body">
        {read && !connected && <ConnectView panel={panel} />}
        {read && connected && !page && <ListView panel={panel} searchInput={searchInput} />}
        {read && connected && page && <PageView panel={panel} />}
      </div>
    </aside>
  )
}
