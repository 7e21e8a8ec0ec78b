/// The folder tab: the collapsible folder tree, the add row, and a reorder mode in which a long
/// press on a row's handle drags the folder before, after or into another.
import { ArrowUpDown, Folder, FolderOpen, FolderPlus, Menu } from 'lucide-react'
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react'
import { api, type ProjectObject } from '../data/api'
import { EmojiText } from '../ui/emoji/EmojiText'
import { accentStyle } from './accentStyle'
import { activeChildren, flattenProjectTree, planFolderDrop, type DropTarget } from './folderTreeRows'
import { readFolderListScroll, saveFolderListScroll } from './listScroll'
import { MobileHeader } from './MobileHeader'
import { useFolderReorder } from './useFolderReorder'

export interface FolderListScreenProps {
  projects: ProjectObject[]
  folderColors: ReadonlyMap<number, string>
  onOpen(folderId: number): void
  onChanged(): void
  onError(error: unknown): void
}

const collapsedOf = (folders: readonly ProjectObject[]) => new Set(folders.filter((folder) => folder.collapsed).map((folder) => folder.id))

function ancestorsOf(folders: readonly ProjectObject[], id: number): Set<number> {
  const parents = new Map(folders.map((folder) => [folder.id, folder.parent_id]))
  const found = new Set<number>()
  let parent = parents.get(id) ?? null
  while (parent !== null && !found.has(parent)) {
    found.add(parent)
    parent = parents.get(parent) ?? null
  }
  return found
}

function subline(folder: ProjectObject): string {
  const parts: string[] = []
  const memos = folder.item_count - folder.todo_count
  if (folder.todo_count > 0) parts.push(`할일 ${folder.todo_count}`)
  if (memos > 0) parts.push(`메모 ${memos}`)
  return parts.join(' · ')
}

function FolderAddRow({ onAdded, onError }: { onAdded(): void; onError(error: unknown): void }) {
  const [name, setName] = useState('')
  const create = async () => {
    const trimmed = name.trim()
    if (!trimmed) return
    try {
      await api.createProject({ name: trimmed })
      setName('')
      onAdded()
    } catch (error) {
      onError(error)
    }
  }
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) void create()
  }
  return (
    <div className="mobile-inline-add">
      <input autoFocus value={name} placeholder="새 폴더 이름" onChange={(event) => setName(event.target.value)} onKeyDown={onKeyDown} />
      <button type="button" disabled={!name.trim()} onClick={() => void create()}>
        추가
      </button>
    </div>
  )
}

export function FolderListScreen({ projects, folderColors, onOpen, onChanged, onError }: FolderListScreenProps) {
  // The collapsed set and the optimistic order are rebuilt whenever a new list arrives.
  const [view, setView] = useState(() => ({ projects, collapsed: collapsedOf(projects), overridden: null as ProjectObject[] | null }))
  if (view.projects !== projects) setView({ projects, collapsed: collapsedOf(projects), overridden: null })
  const current = view.projects === projects ? view : { projects, collapsed: collapsedOf(projects), overridden: null }
  const folders = current.overridden ?? projects
  const [reorder, setReorder] = useState(false)
  const [adding, setAdding] = useState(false)
  const listRef = useRef<HTMLUListElement>(null)
  const restored = useRef(false)
  const movedId = useRef<number | null>(null)

  const currentPlace = (folderId: number): DropTarget => {
    const folder = folders.find((candidate) => candidate.id === folderId)
    const parentKey = folder?.parent_id ?? null
    const siblings = activeChildren(folders, parentKey)
    const at = siblings.findIndex((candidate) => candidate.id === folderId)
    return { parentKey, beforeId: siblings[at + 1]?.id ?? null, nestId: null }
  }

  const drop = async (folderId: number, target: DropTarget) => {
    movedId.current = folderId
    const plan = planFolderDrop(folders, folderId, target)
    if (!plan) return
    setView((state) => ({ ...state, overridden: plan.folders }))
    try {
      for (const update of plan.updates) await api.updateProject(update.id, update.patch)
    } catch (error) {
      onError(error)
    }
    onChanged()
  }

  const reordering = useFolderReorder({ listRef, currentPlace, drop: (id, target) => void drop(id, target) })
  const { drag } = reordering
  const parentIds = new Set(folders.filter((folder) => folder.status === 'active' && folder.parent_id !== null).map((folder) => folder.parent_id!))
  // While dragging, every subtree but the dragged folder's own line of ancestors is folded away,
  // so the dragged folder's subtree is never a target.
  const dragLine = drag ? ancestorsOf(folders, drag.id) : null
  const shownCollapsed = dragLine ? new Set([...parentIds].filter((id) => !dragLine.has(id))) : current.collapsed
  const rows = flattenProjectTree(folders, shownCollapsed)

  useLayoutEffect(() => {
    if (restored.current || projects.length === 0) return
    restored.current = true
    const offset = readFolderListScroll()
    if (offset !== undefined && listRef.current) listRef.current.scrollTop = offset
  }, [projects])

  // After a drop the moved row (or the folded folder that now holds it) comes to the middle.
  useEffect(() => {
    if (drag || movedId.current === null) return
    const id = movedId.current
    movedId.current = null
    const frame = requestAnimationFrame(() => {
      const list = listRef.current
      if (!list) return
      const chain = [id, ...ancestorsOf(folders, id)]
      const row = chain.map((candidate) => list.querySelector(`li[data-folder-id="${candidate}"]`)).find((found) => found !== null)
      row?.scrollIntoView?.({ block: 'center' })
    })
    return () => cancelAnimationFrame(frame)
  })

  const toggleCollapsed = async (event: MouseEvent, folder: ProjectObject) => {
    if (!parentIds.has(folder.id)) return
    event.stopPropagation()
    const collapsed = !current.collapsed.has(folder.id)
    setView((state) => {
      const next = new Set(state.collapsed)
      if (collapsed) next.add(folder.id)
      else next.delete(folder.id)
      return { ...state, collapsed: next }
    })
    try {
      await api.updateProject(folder.id, { collapsed })
      onChanged()
    } catch (error) {
      onError(error)
    }
  }

  const switchReorder = () => {
    if (reorder) reordering.cancel()
    setReorder(!reorder)
  }

  // The highlight of the target: the nest row, the row it goes before, or the last sibling it follows.
  const targetClass = (id: number): string => {
    if (!drag) return ''
    const { target } = drag
    if (id === drag.id) return ' mobile-drag-src'
    if (target.nestId === id) return ' mobile-drop-into'
    if (target.nestId !== null) return ''
    if (target.beforeId === id) return ' mobile-drop-before'
    if (target.beforeId === null) {
      const siblings = rows.filter((row) => row.project.id !== drag.id && (row.project.parent_id ?? null) === target.parentKey)
      if (siblings[siblings.length - 1]?.project.id === id) return ' mobile-drop-after'
    }
    return ''
  }

  const actions = (
    <>
      <button
        type="button"
        className={reorder ? 'mobile-reorder-on' : undefined}
        title="순서 변경"
        aria-label="순서 변경"
        aria-pressed={reorder}
        onClick={switchReorder}
      >
        <ArrowUpDown size={20} />
      </button>
      <button type="button" title="폴더 추가" aria-label="폴더 추가" onClick={() => setAdding(!adding)}>
        <FolderPlus size={20} />
      </button>
    </>
  )

  return (
    <div className="mobile-screen">
      <MobileHeader title="폴더" actions={actions} />
      {adding && (
        <FolderAddRow
          onAdded={() => {
            setAdding(false)
            onChanged()
          }}
          onError={onError}
        />
      )}
      <ul ref={listRef} className="mobile-list" onScroll={(event) => saveFolderListScroll(event.currentTarget.scrollTop)}>
        {rows.length === 0 && <li className="mobile-empty">폴더가 없습니다</li>}
        {rows.map(({ project, depth }) => {
          const color = folderColors.get(project.id)
          const isParent = parentIds.has(project.id)
          const open = isParent && !shownCollapsed.has(project.id)
          const FolderIcon = open ? FolderOpen : Folder
          const sub = subline(project)
          return (
            <li key={project.id} data-folder-id={project.id} data-parent-id={project.parent_id ?? 'root'} className={targetClass(project.id).trim() || undefined}>
              <button
                type="button"
                className="mobile-row mobile-folder-row"
                style={{ ...accentStyle(color), paddingLeft: 14 + 18 * depth }}
                onClick={() => !reordering.justDropped() && onOpen(project.id)}
              >
                <span
                  className="mobile-folder-toggle"
                  aria-label={isParent ? (open ? '접기' : '펼치기') : undefined}
                  onClick={(event) => void toggleCollapsed(event, project)}
                >
                  <FolderIcon size={18} color={color ?? 'var(--accent-blue)'} fill={color ?? 'var(--accent-blue)'} fillOpacity={0.25} />
                  {isParent && !open && !drag && <span className="mobile-folder-dot-hint" />}
                </span>
                <span className="mobile-row-main">
                  <span className="mobile-row-title" style={{ color }}>
                    <EmojiText text={project.name} />
                  </span>
                  {sub && <span className="mobile-row-sub">{sub}</span>}
                </span>
                {reorder && (
                  <span className="mobile-folder-handle" aria-label="끌어서 이동" {...reordering.handleProps(project.id)}>
                    <Menu size={18} />
                  </span>
                )}
              </button>
            </li>
          )
        })}
      </ul>
    </div>
  )
}
