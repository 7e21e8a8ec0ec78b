import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react'
import { api, type ProjectObject } from '../../data/api'
import { assignFolderColors } from '../folderColors'
import { PanelResizer } from '../PanelResizer'
import { SIDEBAR_WIDTH_BOUNDS } from '../panelWidth'
import { useRowWindow } from '../useRowWindow'
import { FolderContextMenu, type FolderMenuState } from './FolderContextMenu'
import { FolderCreateBar } from './FolderCreateBar'
import { deleteFolder } from './folderDeletion'
import { FolderRow } from './FolderRow'
import { buildFolderTree, isActive, nestUnder, placeAmongSiblings, visibleOrder, type FolderUpdate } from '../../data/folderTree'
import { clampSidebarWidth, readStoredSidebarWidth, saveSidebarWidth, SIDEBAR_WIDTH_STEP, sidebarWidthMax } from './sidebarWidth'
import type { SidebarWorkspace } from './sidebarWorkspace'
import { SidebarAccount } from './SidebarAccount'
import { useFolderDrag, type RowDrop } from './useFolderDrag'
import { useTreeKeys } from './useTreeKeys'
import './folderSidebar.css'

const COLLAPSED_KEY = 'task_sidebar_collapsed'
/// The least height of a folder row, in pixels.
const FOLDER_ROW_HEIGHT = 24

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(COLLAPSED_KEY) === '1'
  } catch {
    return false
  }
}

function writeCollapsed(collapsed: boolean): void {
  try {
    localStorage.setItem(COLLAPSED_KEY, collapsed ? '1' : '0')
  } catch {
    // The sidebar still folds; it opens expanded next time.
  }
}

const collapsedOf = (folders: readonly ProjectObject[]) => new Set(folders.filter((f) => f.collapsed).map((f) => f.id))

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth)
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth)
    window.addEventListener('resize', onResize)
    return () => window.removeEventListener('resize', onResize)
  }, [])
  return width
}

/// The folder column: create bar, tree with drag and drop, context menu, resizer.
export function FolderSidebar({ workspace }: { workspace: SidebarWorkspace }) {
  const { folders, selectedId, showError, reloadFolders } = workspace
  const [sidebarCollapsed, setSidebarCollapsed] = useState(readCollapsed)
  // The preference survives a narrow window: it shows clamped and comes back when there is room.
  const [preferredWidth, setPreferredWidth] = useState(() => readStoredSidebarWidth() ?? Number.NaN)
  const windowWidth = useWindowWidth()
  const width = clampSidebarWidth(preferredWidth, windowWidth)
  // Rebuilt from the folders' flags whenever a new list arrives, during the render that shows it.
  const [collapsedState, setCollapsedState] = useState(() => ({ folders, ids: collapsedOf(folders) }))
  if (collapsedState.folders !== folders) setCollapsedState({ folders, ids: collapsedOf(folders) })
  const collapsedIds = collapsedState.folders === folders ? collapsedState.ids : collapsedOf(folders)
  const [menu, setMenu] = useState<FolderMenuState | null>(null)
  const closeMenu = useCallback(() => setMenu(null), [])

  const tree = useMemo(() => buildFolderTree(folders), [folders])
  const listRef = useRef<HTMLDivElement>(null)
  const rowWindow = useRowWindow(listRef, folders.length, FOLDER_ROW_HEIGHT, !sidebarCollapsed)
  const colors = useMemo(() => assignFolderColors(folders), [folders])

  const setFolderCollapsed = useCallback(
    async (id: number, collapsed: boolean) => {
      setCollapsedState((state) => {
        const ids = new Set(state.ids)
        if (collapsed) ids.add(id)
        else ids.delete(id)
        return { ...state, ids }
      })
      try {
        await api.updateProject(id, { collapsed })
        await reloadFolders()
      } catch (error) {
        showError(error)
      }
    },
    [reloadFolders, showError],
  )

  const applyUpdates = async (updates: FolderUpdate[]) => {
    try {
      for (const update of updates) await api.updateProject(update.id, update.patch)
      if (updates.length > 0) await reloadFolders()
    } catch (error) {
      showError(error)
      await reloadFolders()
    }
  }

  const onDropOnRow = (draggedId: number, row: ProjectObject, drop: RowDrop) => {
    if (drop.nest) {
      void applyUpdates([nestUnder(folders, draggedId, row.id)])
      return
    }
    if (!isActive(row)) return
    const shownChildren = (tree.children.get(row.id)?.length ?? 0) > 0 && !collapsedIds.has(row.id)
    const placement =
      drop.lower && shownChildren
        ? placeAmongSiblings(folders, draggedId, row.id, null, 'before')
        : placeAmongSiblings(folders, draggedId, treeParent(row), row.id, drop.lower ? 'after' : 'before')
    workspace.setFolders(placement.folders)
    void applyUpdates(placement.updates)
  }
  const treeParent = (folder: ProjectObject): number | null =>
    folder.parent_id !== null && tree.children.get(folder.parent_id)?.some((kid) => kid.id === folder.id) ? folder.parent_id : null

  const drag = useFolderDrag(folders, onDropOnRow)

  useTreeKeys({
    tree,
    collapsed: collapsedIds,
    currentId: workspace.homeShown ? null : selectedId,
    blocked: workspace.treeKeysBlocked,
    open: workspace.openFolder,
    setCollapsed: (id, collapsed) => void setFolderCollapsed(id, collapsed),
  })

  const addSubFolder = async (parentId: number) => {
    try {
      const folder = await api.createProject({ name: '새 폴더', parent_id: parentId })
      await reloadFolders()
      workspace.openFolder(folder.id)
    } catch (error) {
      showError(error)
    }
  }

  const startDeletion = (folder: ProjectObject) =>
    void deleteFolder(folder, {
      folders,
      selectedId,
      confirm: workspace.confirm,
      removeKept: workspace.removeKeptConfirm,
      showError,
      reloadFolders,
      select: workspace.select,
    })

  const clickRow = (folder: ProjectObject) => {
    const pageWasOpen = workspace.settingsOrManualOpen
    workspace.closePages()
    if (folder.id !== selectedId) {
      workspace.leaveHome()
      workspace.select(folder.id)
    } else if (workspace.homeShown) {
      workspace.leaveHome()
    } else if (!pageWasOpen && tree.children.has(folder.id)) {
      void setFolderCollapsed(folder.id, !collapsedIds.has(folder.id))
    }
  }

  const openMenu = (folder: ProjectObject) => (event: MouseEvent) => {
    event.preventDefault()
    setMenu({ folderId: folder.id, active: isActive(folder), x: event.clientX, y: event.clientY })
  }

  // Rows are drawn in tree order until the window's count is spent; rows under a folded folder
  // count too, since they are drawn (folded away) with it.
  let budget = rowWindow.shown
  let drawnOpenRows = 0
  const renderRow = (folder: ProjectObject, depth: number, folded = false) => {
    if (budget <= 0) return null
    budget -= 1
    if (!folded) drawnOpenRows += 1
    const kids = isActive(folder) ? tree.children.get(folder.id) ?? [] : []
    const kidsFolded = folded || collapsedIds.has(folder.id)
    return (
      <FolderRow
        key={folder.id}
        folder={folder}
        depth={depth}
        color={colors.get(folder.id) ?? 'var(--accent-blue)'}
        active={isActive(folder)}
        selected={folder.id === selectedId}
        hasChildren={kids.length > 0}
        collapsed={collapsedIds.has(folder.id)}
        cardDropOver={workspace.cardDragHoverId === folder.id && folder.id !== selectedId}
        drag={drag}
        onClick={() => clickRow(folder)}
        onContextMenu={openMenu(folder)}
        onAddSub={() => void addSubFolder(folder.id)}
        onDelete={() => startDeletion(folder)}
      >
        {kids.map((kid) => renderRow(kid, depth + 1, kidsFolded))}
      </FolderRow>
    )
  }

  const toggleSidebar = () => {
    writeCollapsed(!sidebarCollapsed)
    setSidebarCollapsed(!sidebarCollapsed)
  }

  const onWidth = (next: number, store: boolean) =>
    setPreferredWidth(store ? saveSidebarWidth(next) : clampSidebarWidth(next, windowWidth))

  const clickEmptyTree = (event: MouseEvent) => {
    if ((event.target as Element).closest('.task-project-row')) return
    workspace.closePages()
    workspace.showHome()
  }

  const rows = (
    <>
      {tree.roots.map((folder) => renderRow(folder, 0))}
      {tree.inactive.length > 0 && budget > 0 && <div className="task-project-divider">완료 / 보관</div>}
      {tree.inactive.map((folder) => renderRow(folder, 0))}
    </>
  )
  const restHeight = (visibleOrder(tree, collapsedIds).length - drawnOpenRows) * FOLDER_ROW_HEIGHT

  const menuFolder = menu ? folders.find((folder) => folder.id === menu.folderId) : undefined
  return (
    <aside className={`task-sidebar${sidebarCollapsed ? ' collapsed' : ''}`} style={sidebarCollapsed ? undefined : { width }}>
      <FolderCreateBar workspace={workspace} collapsed={sidebarCollapsed} onToggleCollapsed={toggleSidebar} />
      {!sidebarCollapsed && (
        <>
          <div className="task-project-list" ref={listRef} onClick={clickEmptyTree} onScroll={rowWindow.measure}>
            {workspace.loading ? <div className="task-project-divider">불러오는 중...</div> : rows}
            {restHeight > 0 && <div className="task-project-rest" aria-hidden style={{ height: restHeight }} />}
          </div>
          {workspace.account && <SidebarAccount account={workspace.account} />}
          <PanelResizer
            className="task-sidebar-resizer"
            label="폴더 목록 폭 조절"
            resizingClass="task-sidebar-resizing"
            bounds={SIDEBAR_WIDTH_BOUNDS}
            step={SIDEBAR_WIDTH_STEP}
            width={width}
            max={sidebarWidthMax(windowWidth)}
            onWidth={onWidth}
          />
        </>
      )}
      {menu && menuFolder && (
        <FolderContextMenu
          menu={menu}
          onClose={closeMenu}
          onAddSub={() => void addSubFolder(menuFolder.id)}
          onDelete={() => startDeletion(menuFolder)}
        />
      )}
    </aside>
  )
}
