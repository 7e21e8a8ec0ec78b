/// Long-press dragging of folder rows by their handles: a press of `PRESS_MS` starts the drag, a
/// move before it means the user scrolls; while dragging the list scrolls near its edges and the
/// drop target follows the finger over the rows' boxes.
import { useCallback, useEffect, useRef, useState, type PointerEvent, type RefObject, type SyntheticEvent } from 'react'
import { dropTargetAt, sameTarget, type DropTarget, type RowBox } from './folderTreeRows'

/// The press that starts a folder drag.
export const PRESS_MS = 250
/// A move of more than this before the press completes is a scroll.
const PRESS_SLOP_PX = 10
/// Within this distance of the list's top or bottom edge the list scrolls while dragging.
const EDGE_PX = 90
const EDGE_STEP_PX = 10
/// A tap this soon after a drop is the end of the drag, not a tap.
export const TAP_GUARD_MS = 400

export interface FolderDragState {
  id: number
  target: DropTarget
}

export interface ReorderDeps {
  listRef: RefObject<HTMLElement | null>
  /// Where the folder stands now: the target that would leave it in place.
  currentPlace(folderId: number): DropTarget
  drop(folderId: number, target: DropTarget): void
}

/// The rows' boxes in screen order, read from their data attributes.
function rowBoxes(list: HTMLElement, draggedId: number): RowBox[] {
  const rows = Array.from(list.querySelectorAll<HTMLElement>('li[data-folder-id]'))
  return rows
    .filter((row) => Number(row.dataset.folderId) !== draggedId)
    .map((row) => {
      const box = row.getBoundingClientRect()
      const parent = row.dataset.parentId
      return { id: Number(row.dataset.folderId), parentId: parent === 'root' || parent === undefined ? null : Number(parent), top: box.top, bottom: box.bottom }
    })
}

export function useFolderReorder(deps: ReorderDeps) {
  const latest = useRef(deps)
  latest.current = deps
  const [drag, setDrag] = useState<FolderDragState | null>(null)
  const dragRef = useRef<FolderDragState | null>(null)
  const press = useRef<{ id: number; y: number; timer: ReturnType<typeof setTimeout> } | null>(null)
  const scrollAtStart = useRef(0)
  const endedAt = useRef(Number.NEGATIVE_INFINITY)

  const show = (next: FolderDragState | null) => {
    dragRef.current = next
    setDrag(next)
  }
  const clearPress = () => {
    if (press.current) clearTimeout(press.current.timer)
    press.current = null
  }
  const finish = (commit: boolean) => {
    clearPress()
    const current = dragRef.current
    if (!current) return
    endedAt.current = Date.now()
    show(null)
    const list = latest.current.listRef.current
    if (commit) latest.current.drop(current.id, current.target)
    else if (list) list.scrollTop = scrollAtStart.current
  }
  /// Ends a drag in progress without a change (the reorder switch went off).
  const cancel = useCallback(() => finish(false), [])
  useEffect(() => clearPress, [])

  const handleProps = (folderId: number) => ({
    onPointerDown(event: PointerEvent<HTMLElement>) {
      event.stopPropagation()
      clearPress()
      event.currentTarget.setPointerCapture?.(event.pointerId)
      const timer = setTimeout(() => {
        press.current = null
        scrollAtStart.current = latest.current.listRef.current?.scrollTop ?? 0
        show({ id: folderId, target: latest.current.currentPlace(folderId) })
      }, PRESS_MS)
      press.current = { id: folderId, y: event.clientY, timer }
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      if (press.current && Math.abs(event.clientY - press.current.y) > PRESS_SLOP_PX) clearPress()
      const current = dragRef.current
      const list = latest.current.listRef.current
      if (!current || current.id !== folderId || !list) return
      const box = list.getBoundingClientRect()
      if (event.clientY - box.top < EDGE_PX) list.scrollTop -= EDGE_STEP_PX
      else if (box.bottom - event.clientY < EDGE_PX) list.scrollTop += EDGE_STEP_PX
      const target = dropTargetAt(rowBoxes(list, folderId), event.clientY)
      if (!sameTarget(target, current.target)) show({ id: folderId, target })
    },
    onPointerUp() {
      finish(true)
    },
    onPointerCancel() {
      finish(false)
    },
    // The long press must not open the system menu, nor the tap on the handle the folder.
    onContextMenu: (event: SyntheticEvent) => event.preventDefault(),
    onClick(event: SyntheticEvent) {
      event.preventDefault()
      event.stopPropagation()
    },
  })

  return {
    drag,
    handleProps,
    cancel,
    /// True right after a drop, when the row's tap is the lifted finger.
    justDropped: () => Date.now() - endedAt.current < TAP_GUARD_MS,
  }
}
