/// The Notion panel's state: the connection, the search with its pause, the page shown and the one
/// running action (connect, disconnect or import). Page loads and searches carry sequence numbers,
/// so a slow answer never replaces a newer one.
import { useCallback, useEffect, useRef, useState } from 'react'
import { getNotionConnection, NotionAuthError } from '../../integrations/notion/notionAuth'
import { isNotionUrl, normalizeNotionPageId } from '../../integrations/notion/notionIds'
import { notionMemoContent, NOTION_IMPORT_FOLDER, saveNotionMemo } from '../../integrations/notion/notionImport'
import type { NotionPage, NotionRecentPage, NotionSearchHit } from '../../integrations/notion/notionPage'
import { getCachedNotionPage, listRecentNotionPages, onNotionDataChanged } from '../../integrations/notion/notionPageCache'
import { connectNotionAndReset, disconnectNotionAndClear, fetchNotionPage, searchNotionPages, verifyNotionWorkspace } from '../../integrations/notion/notionPages'
import { notionToGfm } from '../../integrations/notion/notionToGfm'
import { messageOr } from './formatEdited'
import type { NotionExport } from './useNotionViewRows'

export const SEARCH_PAUSE_MS = 350
const LOADING_TITLE = '불러오는 중…'

export type NotionAction = 'none' | 'connect' | 'disconnect' | 'import'

export interface NotionPanelState {
  read: boolean
  connected: boolean
  workspaceName: string
  action: NotionAction
  error: string
  notice: string
  query: string
  results: NotionSearchHit[] | null
  searching: boolean
  recent: NotionRecentPage[]
  page: NotionPage | null
  loading: boolean
  stale: boolean
  /// The table of the database view shown, once its rows are loaded.
  exported: NotionExport | null
  /// Moved on by every refresh of a database; its view then reloads past the caches.
  databaseRefresh: number
}

export interface NotionPanel {
  state: NotionPanelState
  setQuery(text: string): void
  openPage(ref: string, refresh?: boolean): void
  refreshPage(): void
  leavePage(): void
  /// The database view shown produced this table, or withdrew it.
  setExport(exported: NotionExport | null): void
  /// The database view shown is now this view's address: a refresh reads it.
  setViewAddress(url: string): void
  /// Reads the connection again after an authentication failure.
  authFailed(): void
  connect(): void
  disconnect(): void
  importPage(): void
  canImport: boolean
}

const INITIAL: NotionPanelState = {
  read: false,
  connected: false,
  workspaceName: '',
  action: 'none',
  error: '',
  notice: '',
  query: '',
  results: null,
  searching: false,
  recent: [],
  page: null,
  loading: false,
  stale: false,
  exported: null,
  databaseRefresh: 0,
}

export function useNotionPanel(open: boolean, onImported?: (folderId: number) => void): NotionPanel {
  const [state, setState] = useState<NotionPanelState>(INITIAL)
  const pageSeq = useRef(0)
  const searchSeq = useRef(0)
  const openedWith = useRef('')
  const latest = useRef(state)
  latest.current = state
  const update = useCallback((patch: Partial<NotionPanelState>) => setState((now) => ({ ...now, ...patch })), [])

  const readConnection = useCallback(async () => {
    const connection = await getNotionConnection()
    update({ read: true, connected: connection.connected, workspaceName: connection.workspaceName })
    return connection
  }, [update])

  const readRecent = useCallback(async () => update({ recent: await listRecentNotionPages() }), [update])

  useEffect(() => {
    if (!open) return
    void (async () => {
      const { connected } = await readConnection()
      if (!connected) return
      try {
        update({ workspaceName: await verifyNotionWorkspace() })
      } catch (error) {
        update({ error: messageOr(error, '노션 연결을 확인하지 못했습니다.') })
        if (error instanceof NotionAuthError) await readConnection()
      }
    })()
    void readRecent()
    return onNotionDataChanged(() => {
      void readConnection()
      void readRecent()
    })
  }, [open, readConnection, readRecent, update])

  const openPage = useCallback(
    async (ref: string, refresh = false) => {
      if (!normalizeNotionPageId(ref)) {
        update({ error: '노션 페이지 주소(또는 id)가 아닙니다.' })
        return
      }
      const seq = ++pageSeq.current
      const current = () => seq === pageSeq.current
      // A refreshed database view reloads past the caches once the page is read again, under the
      // address it was refreshed with, so that it reloads the view shown and that view only.
      const refreshDatabase = (now: NotionPanelState) => (refresh && now.page?.kind === 'database' ? { databaseRefresh: now.databaseRefresh + 1 } : {})
      openedWith.current = ref
      update({ loading: true, error: '', notice: '', exported: null, ...(refresh ? {} : { databaseRefresh: 0 }) })
      // What stays on screen when the read fails: the cached copy, or the page a refresh started from.
      let kept = refresh && latest.current.page !== null && latest.current.page.title !== LOADING_TITLE
      try {
        if (!refresh) {
          const cached = await getCachedNotionPage(ref)
          if (!current()) return
          if (cached) {
            kept = true
            update({ page: cached.page, stale: !cached.fresh })
            if (cached.fresh) return
          } else {
            const id = normalizeNotionPageId(ref)!
            update({ page: { id, kind: 'page', title: LOADING_TITLE, url: '', markdown: '', lastEdited: '' }, stale: false })
          }
        }
        const page = await fetchNotionPage(ref)
        if (current()) setState((now) => ({ ...now, ...refreshDatabase(now), page, stale: false }))
      } catch (error) {
        if (!current()) return
        setState((now) => ({ ...now, ...refreshDatabase(now), error: messageOr(error, '노션 페이지를 불러오지 못했습니다.'), ...(kept ? {} : { page: null }) }))
        if (error instanceof NotionAuthError) await readConnection()
      } finally {
        if (current()) update({ loading: false })
      }
    },
    [readConnection, update],
  )

  useEffect(() => {
    if (!open || !state.connected) return
    const text = state.query
    if (!text.trim()) {
      update({ results: null, searching: false })
      return
    }
    if (isNotionUrl(text)) {
      update({ query: '', results: null, searching: false })
      void openPage(text.trim())
      return
    }
    update({ searching: true })
    const timer = setTimeout(() => {
      const seq = ++searchSeq.current
      searchNotionPages(text, 20).then(
        (hits) => {
          if (seq === searchSeq.current) update({ results: hits, error: '', searching: false })
        },
        (error: unknown) => {
          if (seq === searchSeq.current) update({ results: [], error: messageOr(error, '노션 검색에 실패했습니다.'), searching: false })
        },
      )
    }, SEARCH_PAUSE_MS)
    return () => clearTimeout(timer)
  }, [open, state.connected, state.query, openPage, update])

  const run = async (action: NotionAction, work: () => Promise<void>, onFailure: (error: unknown) => Promise<void> | void) => {
    if (latest.current.action !== 'none') return
    update({ action, error: '' })
    try {
      await work()
    } catch (error) {
      await onFailure(error)
    } finally {
      update({ action: 'none' })
    }
  }

  const connect = () =>
    void run(
      'connect',
      async () => {
        update({ notice: '브라우저에서 노션 로그인과 접근 허용을 마치면 자동으로 돌아옵니다.' })
        const workspaceName = await connectNotionAndReset()
        update({ connected: true, workspaceName, notice: '' })
      },
      async (error) => {
        update({ notice: '', error: messageOr(error, '노션 연결에 실패했습니다.') })
        await readConnection()
      },
    )

  const disconnect = () => {
    if (!window.confirm('노션 연결을 해제할까요? 가져온 페이지 캐시도 함께 지웁니다.')) return
    pageSeq.current++
    update({ exported: null })
    void run(
      'disconnect',
      async () => {
        await disconnectNotionAndClear()
        update({ connected: false, workspaceName: '', page: null, loading: false, results: null, query: '', exported: null })
      },
      () => update({ error: '연결 해제에 실패했습니다.' }),
    )
  }

  const { page, loading, exported } = state
  const isDatabase = page?.kind === 'database'
  // A database is imported as the table its view shows, so only once that table is there.
  const canImport = page !== null && !loading && (!isDatabase || exported !== null)

  const importPage = () => {
    if (!canImport || !page) return
    void run(
      'import',
      async () => {
        const content = isDatabase && exported ? notionMemoContent(page.title, exported.url, exported.markdown) : notionMemoContent(page.title, page.url, notionToGfm(page.markdown))
        const item = await saveNotionMemo(page.title, content)
        onImported?.(item.project_id)
        update({ notice: `'${NOTION_IMPORT_FOLDER}' 폴더에 '${page.title}' 메모를 저장했습니다.` })
      },
      (error) => update({ error: messageOr(error, '메모로 가져오지 못했습니다.') }),
    )
  }

  return {
    state,
    setQuery: (query) => update({ query }),
    openPage: (ref, refresh) => void openPage(ref, refresh),
    refreshPage: () => {
      const shown = latest.current.page
      void openPage(openedWith.current || shown?.url || shown?.id || '', true)
    },
    leavePage: () => {
      pageSeq.current++
      update({ page: null, loading: false, stale: false, exported: null })
    },
    setExport: (exported) => update({ exported }),
    setViewAddress: (url) => {
      openedWith.current = url
    },
    authFailed: () => void readConnection(),
    connect,
    disconnect,
    importPage,
    canImport,
  }
}
