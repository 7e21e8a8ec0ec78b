import { KanbanSquare } from 'lucide-react'
import { Fragment, useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { registerAppHost } from '../../ai/appHost'
import { queueFolderSummaryIfStale } from '../../ai/folderSummary/folderSummaries'
import { useStartupStatus } from '../kit/startupStatus'
import { api, type DepObject, type ExternalItem, type ItemObject } from '../../data/api'
import { ensureInboxProject } from '../../data/facade/inboxProject'
import { IS_SHELL } from '../../data/runtime'
import { conflictCopyNotice, onConflictCopies } from '../../data/sync/conflictCopy'
import { hasBuiltinAi } from '../../integrations/company/builtinAi'
import { INTEGRATION_TAB_LABELS, type IntegrationTabId } from '../company/integrationTabs'
import { LoginModal } from '../company/LoginModal'
import { openFindInActiveEditor, selectAllInActiveEditor } from '../editor/activeEditor'
import { assignFolderColors } from '../folderColors'
import { onRemoteChange } from '../onRemoteChange'
import { HomeDashboard } from '../home/HomeDashboard'
import { SETTINGS_TABS, type SettingsTabId } from '../settings/settingsTabs'
import { useSentShareRefresh } from '../share/useSentShareRefresh'
import { PanelBoundary } from '../kit/PanelBoundary'
import { FolderSidebar } from '../sidebar/FolderSidebar'
import { TodoSidePanel } from '../todoPanel/TodoSidePanel'
import { HeaderSearch } from '../search/HeaderSearch'
import type { SearchPanelActions } from '../search/SearchResultPanel'
import { SearchOverlay } from '../search/SearchOverlay'
import { useWorkspaceSearch } from '../search/useWorkspaceSearch'
import { applyMdColors, applyTheme } from '../theme'
import { boardPart, chatPart, feedbackPart, integrationPart, manualPart, notionPart, preloadWorkspacePartsAfterPaint, settingsPart, sharedNotesPart } from '../workspaceParts'
import type { SidebarWorkspace } from '../sidebar/sidebarWorkspace'
import type { BoardHandle } from '../board/boardController'
import { BoardLinkModal } from './BoardLinkModal'
import { useBoardController, type LinkRequest } from './useBoardController'
import { ConfirmDialogs } from './ConfirmDialogs'
import { useConfirmStack } from './confirmStack'
import { ErrorToast, useErrorToast } from './errorToast'
import { FolderHeader } from './FolderHeader'
import { createNoteHistory } from './noteHistory'
import { useCompanyAccount } from './useCompanyAccount'
import { useNoteNavigation } from './useNoteNavigation'
import { useWindowFileDrops } from './useWindowFileDrops'
import { useWorkspaceData } from './useWorkspaceData'
import { useWorkspaceKeys } from './useWorkspaceKeys'
import { WorkspaceHeader } from './WorkspaceHeader'
import { navigateWorkspace, screenContext, type PageFlags, type WorkspaceMoves, type WorkspaceSnapshot } from './workspaceNavigation'
import './workspace.css'

const NO_PAGES: PageFlags = { settings: false, manual: false, shared: false, integration: false }
const NO_ITEMS: ItemObject[] = []
const NO_DEPS: DepObject[] = []
const NO_EXTERNALS: ExternalItem[] = []
const NO_POSITIONS: { item_id: number; pos_x: number; pos_y: number }[] = []

/// The desktop workspace: header, folder sidebar and the main area, with the confirmation dialogs
/// and the error toast that every view inside uses.
export function TaskView() {
  const { text: toast, showError } = useErrorToast()
  const confirmStack = useConfirmStack()
  // The start-up chain holds the workspace while it resets and imports the vault.
  const ready = useStartupStatus().phase !== 'holding'
  const data = useWorkspaceData(showError, ready)
  const { folders, selectedId, select, reloadFolders, reloadBoard } = data
  const [homeShown, setHomeShown] = useState(true)
  const [pages, setPages] = useState<PageFlags>(NO_PAGES)
  const [settingsTab, setSettingsTab] = useState<SettingsTabId>('ai')
  // Every opening mounts a fresh settings page, which reads the settings anew.
  const [settingsOpening, setSettingsOpening] = useState(0)
  const [integrationTab, setIntegrationTab] = useState<IntegrationTabId>('qors')
  const [panels, setPanels] = useState({ todo: false, todoInbox: false, notion: false })
  const [feedbackOpen, setFeedbackOpen] = useState(false)
  const [inboxId, setInboxId] = useState<number | null>(null)
  const [titleEdit, setTitleEdit] = useState<{ folderId: number; pendingEmoji: string | null } | null>(null)
  const [focusItemId, setFocusItemId] = useState<number | null>(null)
  const [activeEditor, setActiveEditor] = useState<{ itemId: number; fullscreen: boolean } | null>(null)
  const [cardDragHoverId, setCardDragHoverId] = useState<number | null>(null)
  const [linkRequest, setLinkRequest] = useState<LinkRequest | null>(null)
  // The mounted board, for shortcuts and history; null while none is.
  const boardRef = useRef<BoardHandle>(null)
  const history = useRef(createNoteHistory()).current
  const todoButton = useRef<HTMLButtonElement>(null)
  const notionButton = useRef<HTMLButtonElement>(null)
  const search = useWorkspaceSearch(showError)
  const overlayInput = useRef<HTMLInputElement>(null)

  const selectedFolder = useMemo(() => folders.find((folder) => folder.id === selectedId) ?? null, [folders, selectedId])
  const folderColors = useMemo(() => assignFolderColors(folders), [folders])

  const closePages = useCallback(() => setPages(NO_PAGES), [])
  const closeIntegration = useCallback(() => setPages((now) => ({ ...now, integration: false })), [])
  const company = useCompanyAccount(showError, closeIntegration)
  // Shares are addressed by the login id, and only while a token is held.
  const sharingUser = company.login?.token ? company.login.id : null
  useSentShareRefresh(sharingUser)
  const closeTodoPanel = useCallback(() => setPanels((now) => ({ ...now, todo: false, todoInbox: false })), [])
  const closeNotionPanel = useCallback(() => setPanels((now) => ({ ...now, notion: false })), [])
  const openFolder = useCallback(
    (id: number) => {
      closePages()
      setHomeShown(false)
      select(id)
    },
    [closePages, select],
  )
  const openSettings = (tab?: string) => {
    setPages((now) => ({ ...now, manual: false, settings: true }))
    setSettingsTab(SETTINGS_TABS.find((entry) => entry.id === tab)?.id ?? 'ai')
    setSettingsOpening((count) => count + 1)
  }
  const moves: WorkspaceMoves = {
    closePages,
    showHome: () => setHomeShown(true),
    openManual: () => setPages((now) => ({ ...now, settings: false, manual: true })),
    openSettings,
    openIntegration(tab) {
      if (tab && tab in INTEGRATION_TAB_LABELS) setIntegrationTab(tab as IntegrationTabId)
      setPages({ ...NO_PAGES, integration: true })
    },
    openShared: () => setPages((now) => ({ ...now, shared: true })),
    openFolder,
    openCard(folderId, itemId) {
      if (inboxId !== null && folderId === inboxId) {
        setPanels({ todo: true, todoInbox: true, notion: false })
        return
      }
      openFolder(folderId)
      setFocusItemId(itemId)
    },
    openTodos: () => setPanels({ todo: true, todoInbox: false, notion: false }),
    openNotion: () => setPanels((now) => ({ ...now, todo: false, notion: true })),
  }

  const searchActions: SearchPanelActions = {
    openItem(item) {
      search.closeAll()
      moves.openCard(item.project_id, item.id)
    },
    openFolder(folderId) {
      search.closeAll()
      openFolder(folderId)
    },
  }

  const snapshot: WorkspaceSnapshot = {
    isShell: IS_SHELL,
    pages,
    settingsTab,
    settingsTabs: SETTINGS_TABS,
    integrationTab,
    integrationTabs: INTEGRATION_TAB_LABELS,
    homeShown,
    loading: data.loading,
    folders,
    selectedId,
    inboxId,
    board: data.board,
    activeEditor,
    company: { token: company.login?.token ?? null, officeNetwork: company.officeNetwork },
  }
  // The app host and the window handlers answer from the latest render.
  const latest = useRef({ snapshot, moves, selectedFolder, board: data.board, searchOverlayOpen: search.overlayOpen })
  latest.current = { snapshot, moves, selectedFolder, board: data.board, searchOverlayOpen: search.overlayOpen }

  useEffect(
    () =>
      registerAppHost({
        getScreenContext: () => screenContext(latest.current.snapshot),
        navigate: (target) => navigateWorkspace(latest.current.snapshot, latest.current.moves, target),
      }),
    [],
  )

  useEffect(() => {
    api.getAppSettings().then(applyTheme, () => applyMdColors())
  }, [])

  // The larger parts load once the first screen shows, ready before the user first opens them.
  useEffect(() => (data.loading ? undefined : preloadWorkspacePartsAfterPaint()), [data.loading])

  useEffect(() => {
    // Creating the inbox is a write: it waits until the reconciliation may have imported one.
    if (!ready) return
    ensureInboxProject().then(
      (inbox) => setInboxId(inbox.id),
      () => undefined,
    )
  }, [ready])

  useEffect(
    () =>
      onRemoteChange(() => {
        void reloadFolders()
        const folderId = latest.current.snapshot.selectedId
        if (folderId !== null) {
          void reloadBoard()
          void queueFolderSummaryIfStale(folderId).catch(() => undefined)
        }
      }),
    [reloadFolders, reloadBoard],
  )

  // Sync kept an overwritten card as a copy: said once per sync task, in the toast.
  useEffect(() => onConflictCopies((titles) => showError(conflictCopyNotice(titles))), [showError])

  // Editing the title ends whenever another folder is selected.
  useEffect(() => setTitleEdit(null), [selectedId])

  useWindowFileDrops()

  useWorkspaceKeys({
    pages,
    confirmOpen: confirmStack.isOpen,
    loginOpen: company.loginOpen,
    feedbackOpen,
    searchOverlayOpen: () => latest.current.searchOverlayOpen,
    openSearchOverlay: search.openOverlay,
    selectSearchText: () => overlayInput.current?.select(),
    openManual: moves.openManual,
    closeSettings: () => setPages((now) => ({ ...now, settings: false })),
    closeIntegration,
    selectAllInEditor: selectAllInActiveEditor,
    findInEditor: openFindInActiveEditor,
    createCard: (kind) => boardRef.current?.createCard(kind),
    clipboardTodo: (text) => {
      if (!boardRef.current) return false
      boardRef.current.clipboardTodo(text)
      return true
    },
  })

  useNoteNavigation({
    history,
    selectedId,
    board: data.board,
    openItem: (itemId) => boardRef.current?.openItem(itemId) ?? false,
    focusItem: setFocusItemId,
    openFolder,
  })

  const boardController = useBoardController({
    folder: () => latest.current.selectedFolder,
    board: () => latest.current.board,
    setBoard: data.setBoard,
    reloadBoard,
    reloadFolders,
    showError,
    confirm: confirmStack.confirm,
    history,
    clearCardDragHover: () => setCardDragHoverId(null),
    requestLink: setLinkRequest,
    openCard: (folderId, itemId) => latest.current.moves.openCard(folderId, itemId),
    focusConsumed: () => setFocusItemId(null),
    activeEditorChanged(editor) {
      setActiveEditor(editor)
      const folder = latest.current.selectedFolder
      if (editor && folder) history.noteActivated({ projectId: folder.id, itemId: editor.itemId })
    },
    dragHover: setCardDragHoverId,
  })

  const sidebar: SidebarWorkspace = {
    folders,
    loading: data.loading,
    selectedId,
    homeShown,
    settingsOrManualOpen: pages.settings || pages.manual,
    cardDragHoverId,
    treeKeysBlocked: () => {
      const now = latest.current.snapshot.pages
      return now.settings || now.shared || now.manual || confirmStack.isOpen()
    },
    setFolders: data.setFolders,
    reloadFolders,
    closePages,
    showHome: () => setHomeShown(true),
    leaveHome: () => setHomeShown(false),
    openFolder,
    select,
    confirm: confirmStack.confirm,
    removeKeptConfirm: confirmStack.removeKept,
    showError,
    account: company.officeNetwork
      ? { loginId: company.login?.id ?? null, openLogin: company.openLogin, logout: company.logout, openIntegration: () => moves.openIntegration() }
      : null,
  }

  // A side panel changed cards of a folder. The board reloads even under home: it stays loaded there,
  // and a tick on stale cards would write the panel's change away.
  const folderChanged = (folderId: number) => {
    void reloadFolders()
    if (folderId === latest.current.snapshot.selectedId) void reloadBoard()
  }

  const rename = async (id: number, name: string) => {
    try {
      await api.updateProject(id, { name })
      await reloadFolders()
    } catch (error) {
      showError(error)
    }
  }

  const mainArea = () => {
    // The home reads only the database, so it paints while the chain still holds the workspace and
    // picks up the reconciliation's changes when they come. Until the folders are in, it is out of the
    // accessibility tree as the held (inert) view is; the sidebar tells that folders are loading.
    const home = (
      <div className="task-home" aria-hidden={data.loading || undefined} inert={data.loading || undefined}>
        <PanelBoundary name="home">
          <HomeDashboard onOpenItem={moves.openCard} />
        </PanelBoundary>
      </div>
    )
    if (data.loading) return homeShown ? home : <div className="task-view-empty">불러오는 중...</div>
    if (pages.manual) return <manualPart.Part onClose={() => setPages((now) => ({ ...now, manual: false }))} />
    if (IS_SHELL && pages.settings) {
      return (
        <settingsPart.Part
          key={settingsOpening}
          initialTab={settingsTab}
          builtinAi={{
            offered: hasBuiltinAi(),
            active: company.builtinActive,
            activating: company.builtinActivating,
            loginId: company.login?.id ?? null,
            activate: company.activateBuiltin,
            deactivate: company.deactivateBuiltin,
          }}
          onBuiltinActiveRead={company.setBuiltinActive}
          onError={showError}
          onClose={() => setPages((now) => ({ ...now, settings: false }))}
          onTabChange={setSettingsTab}
        />
      )
    }
    if (pages.integration && company.login && company.officeNetwork) {
      return <integrationPart.Part tab={integrationTab} onTabChange={setIntegrationTab} onClose={closeIntegration} token={company.login.token} />
    }
    if (pages.shared) {
      return (
        <sharedNotesPart.Part
          userId={sharingUser}
          onClose={() => setPages((now) => ({ ...now, shared: false }))}
          onOpenLogin={company.openLogin}
          onConfirm={(message, kind) => confirmStack.confirm(message, kind)}
        />
      )
    }
    if (homeShown) return home
    if (selectedFolder) {
      const editing = titleEdit?.folderId === selectedFolder.id
      const board = data.board?.folderId === selectedFolder.id ? data.board : null
      // Keyed by the folder: another folder gets a fresh header and a fresh board.
      return (
        <Fragment key={selectedFolder.id}>
          <FolderHeader
            folder={selectedFolder}
            editing={editing}
            pendingEmoji={editing ? titleEdit.pendingEmoji : null}
            onStartEditing={(pendingEmoji) => setTitleEdit({ folderId: selectedFolder.id, pendingEmoji })}
            onEndEditing={() => setTitleEdit(null)}
            onRename={(name) => void rename(selectedFolder.id, name)}
          />
          <boardPart.Part
            ref={boardRef}
            controller={boardController}
            items={board?.items ?? NO_ITEMS}
            deps={board?.deps ?? NO_DEPS}
            crossLinks={board?.cross_links ?? NO_DEPS}
            externalItems={board?.external_items ?? NO_EXTERNALS}
            crossPositions={board?.cross_positions ?? NO_POSITIONS}
            folderColors={folderColors}
            projectId={selectedFolder.id}
            itemsLoaded={board !== null}
            color={folderColors.get(selectedFolder.id) ?? null}
            focusItemId={focusItemId}
          />
        </Fragment>
      )
    }
    return (
      <div className="task-view-empty">
        <KanbanSquare size={40} />
        <div>아직 폴더가 없습니다</div>
        <div className="task-view-empty-hint">왼쪽 사이드바에서 새 폴더를 만들어 시작하세요.</div>
      </div>
    )
  }

  return (
    <div className="task-view">
      <WorkspaceHeader
        todoOpen={panels.todo}
        sharedOpen={pages.shared}
        notionOpen={panels.notion}
        settingsOpen={pages.settings}
        todoButton={todoButton}
        notionButton={notionButton}
        search={<HeaderSearch search={search} actions={searchActions} />}
        onHome={() => {
          closePages()
          setHomeShown(true)
        }}
        onTodo={() => setPanels((now) => ({ todo: !now.todo, todoInbox: false, notion: false }))}
        onShared={() => setPages(pages.shared ? NO_PAGES : { ...NO_PAGES, shared: true })}
        onNotion={() => setPanels((now) => ({ ...now, todo: false, notion: !now.notion }))}
        onFeedback={() => setFeedbackOpen(true)}
        onHelp={() => setPages((now) => ({ ...now, settings: false, manual: !now.manual }))}
        onSettings={() => (pages.settings ? setPages((now) => ({ ...now, settings: false })) : openSettings())}
      />
      <div className="task-view-body">
        <PanelBoundary name="sidebar">
          <FolderSidebar workspace={sidebar} />
        </PanelBoundary>
        <main className="task-main">{mainArea()}</main>
      </div>
      <PanelBoundary name="todo panel">
        <TodoSidePanel
          open={panels.todo}
          forceInbox={panels.todoInbox}
          ignoreCloseRef={todoButton}
          onClose={closeTodoPanel}
          onItemsChanged={folderChanged}
        />
      </PanelBoundary>
      <chatPart.Part
        onOpenFolder={openFolder}
        onOpenItem={(item) => latest.current.moves.openCard(item.project_id, item.id)}
        onDataChanged={() => {
          void reloadFolders()
          void reloadBoard()
        }}
      />
      <notionPart.Part open={panels.notion} ignoreCloseRef={notionButton} onClose={closeNotionPanel} onImported={folderChanged} />
      {linkRequest && selectedFolder && (
        <BoardLinkModal
          request={linkRequest}
          folders={folders}
          folder={selectedFolder}
          board={data.board?.folderId === selectedFolder.id ? data.board : null}
          folderColors={folderColors}
          controller={boardController}
          onClose={() => setLinkRequest(null)}
        />
      )}
      {feedbackOpen && <feedbackPart.Part onClose={() => setFeedbackOpen(false)} />}
      {company.loginOpen && <LoginModal onClose={company.closeLogin} onLogin={company.completeLogin} />}
      {search.overlayOpen && <SearchOverlay search={search} actions={searchActions} inputRef={overlayInput} />}
      <ConfirmDialogs stack={confirmStack} />
      <ErrorToast text={toast} />
    </div>
  )
}
