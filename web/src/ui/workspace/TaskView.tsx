import { KanbanSquare } from 'lucide-react'
import { useCallback, useMemo, useRef, useState } from 'react'
import { api } from '../../data/api'
import { IS_SHELL } from '../../data/runtime'
import { FolderSidebar } from '../sidebar/FolderSidebar'
import type { SidebarWorkspace } from '../sidebar/sidebarWorkspace'
import { ConfirmDialogs } from './ConfirmDialogs'
import { useConfirmStack } from './confirmStack'
import { ErrorToast, useErrorToast } from './errorToast'
import { FolderHeader } from './FolderHeader'
import { useWorkspaceData } from './useWorkspaceData'
import { WorkspaceHeader } from './WorkspaceHeader'
import './workspace.css'

export interface PageFlags {
  settings: boolean
  manual: boolean
  shared: boolean
  integration: boolean
}

const NO_PAGES: PageFlags = { settings: false, manual: false, shared: false, integration: false }

/// The place of a page that is not built yet.
function PageSlot({ title }: { title: string }) {
  return (
    <section className="task-page-slot">
      <h2>{title}</h2>
    </section>
  )
}

/// The desktop workspace: header, folder sidebar and the main area, with the confirmation dialogs
/// and the error toast that every view inside uses.
export function TaskView() {
  const { text: toast, showError } = useErrorToast()
  const confirmStack = useConfirmStack()
  const data = useWorkspaceData(showError)
  const { folders, selectedId, select, reloadFolders } = data
  const [homeShown, setHomeShown] = useState(true)
  const [pages, setPages] = useState<PageFlags>(NO_PAGES)
  const [panels, setPanels] = useState({ todo: false, todoInbox: false, notion: false })
  const [titleEdit, setTitleEdit] = useState<{ folderId: number; pendingEmoji: string | null } | null>(null)
  const todoButton = useRef<HTMLButtonElement>(null)
  const notionButton = useRef<HTMLButtonElement>(null)

  const closePages = useCallback(() => setPages(NO_PAGES), [])
  const openFolder = useCallback(
    (id: number) => {
      closePages()
      setHomeShown(false)
      select(id)
    },
    [closePages, select],
  )

  const sidebar: SidebarWorkspace = {
    folders,
    selectedId,
    homeShown,
    settingsOrManualOpen: pages.settings || pages.manual,
    cardDragHoverId: null,
    treeKeysBlocked: () => pages.settings || pages.shared || pages.manual || confirmStack.isOpen(),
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
  }

  const selectedFolder = useMemo(() => folders.find((folder) => folder.id === selectedId) ?? null, [folders, selectedId])

  const rename = async (id: number, name: string) => {
    try {
      await api.updateProject(id, { name })
      await reloadFolders()
    } catch (error) {
      showError(error)
    }
  }

  const mainArea = () => {
    if (data.loading) return <div className="task-view-empty">불러오는 중...</div>
    // FIXME: The help manual, the settings page and the shared-notes page replace these slots as they are built.
    if (pages.manual) return <PageSlot title="도움말" />
    if (IS_SHELL && pages.settings) return <PageSlot title="설정" />
    if (pages.shared) return <PageSlot title="공유 메모" />
    if (homeShown) {
      // FIXME: The home dashboard replaces this heading once it is built.
      return (
        <div className="home-dashboard">
          <div className="home-dashboard-inner">
            <h2 className="home-header">홈</h2>
          </div>
        </div>
      )
    }
    if (selectedFolder) {
      const editing = titleEdit?.folderId === selectedFolder.id
      return (
        <>
          <FolderHeader
            key={selectedFolder.id}
            folder={selectedFolder}
            editing={editing}
            pendingEmoji={editing ? titleEdit.pendingEmoji : null}
            onStartEditing={(pendingEmoji) => setTitleEdit({ folderId: selectedFolder.id, pendingEmoji })}
            onEndEditing={() => setTitleEdit(null)}
            onRename={(name) => void rename(selectedFolder.id, name)}
          />
          {/* FIXME: The board (TaskBoardView) of the selected folder mounts here, keyed by the folder id. */}
          <div className="task-board-slot" data-folder-id={selectedFolder.id} />
        </>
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
        onHome={() => {
          closePages()
          setHomeShown(true)
        }}
        onTodo={() => setPanels((now) => ({ todo: !now.todo, todoInbox: false, notion: false }))}
        onShared={() => setPages(pages.shared ? NO_PAGES : { ...NO_PAGES, shared: true })}
        onNotion={() => setPanels((now) => ({ ...now, todo: false, notion: !now.notion }))}
        onHelp={() => setPages((now) => ({ ...now, settings: false, manual: !now.manual }))}
        onSettings={() => setPages((now) => ({ ...now, manual: false, settings: IS_SHELL && !now.settings }))}
      />
      <div className="task-view-body">
        <FolderSidebar workspace={sidebar} />
        <main className="task-main">{mainArea()}</main>
      </div>
      <ConfirmDialogs stack={confirmStack} />
      <ErrorToast text={toast} />
    </div>
  )
}
