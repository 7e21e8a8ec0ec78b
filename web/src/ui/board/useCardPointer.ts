/// The board's pointer work on cards: dragging one card or the selected group (dropping it on a
/// sidebar folder when it leaves the board), Shift and rubber-band selection, and resizing.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import type { ItemObject, PositionEntry } from '../../data/api'
import { isExternalLinkTarget } from '../kit/externalLinks'
import { DRAG_THRESHOLD } from './boardConstants'
import { cardSizePatch, eventPoint, intersects, resizedCardSize, spanRect, type BoardPoint, type Point, type Rect, type ScreenPoint, type Size } from './boardGeometry'
import { beyondThreshold, dragPositions, type DragMember } from './cardDrag'
import { hoveredFolder } from './folderDropTarget'

/// What the pointer work reads of the board when an event arrives.
export interface PointerBoard {
  zoom: number
  panReady: boolean
  scrollBox(): DOMRect | null
  toCanvas(screen: ScreenPoint): BoardPoint
  visibleIds(): number[]
  rectOf(id: number): Rect
  selection: ReadonlySet<number>
  setSelection(next: ReadonlySet<number>): void
  movePositions(positions: ReadonlyMap<number, Point>): void
  dropPositions(ids: readonly number[]): void
  setSize(id: number, size: Size): void
  touch(id: number): void
  openEditor(id: number): void
  closeAllEditors(): void
  onMoveItem(id: number, x: number, y: number): unknown
  onBulkMove(positions: PositionEntry[], asUser: boolean): unknown
  onMoveToProject(ids: number[], folderId: number): unknown
  onDragHoverProject(folderId: number | null): void
  onResizeItem(id: number, patch: { card_w: number | null; card_h: number | null }): unknown
}

interface CardDrag {
  id: number
  pointerId: number
  /// The grabbed card's corner to the pointer, in canvas units.
  grab: Point
  press: ScreenPoint
  members: DragMember[]
  moved: boolean
  outside: boolean
  hover: number | null
  last: Map<number, Point>
}

/// The dragged cards as the board draws them: which ones, and where the ghost follows the pointer.
export interface DragView {
  ids: ReadonlySet<number>
  ghost: { at: ScreenPoint; members: DragMember[]; grabbed: number } | null
}

const NO_DRAG: DragView = { ids: new Set(), ghost: null }
const NO_SELECT = 'ln-drag-no-select'

function beginNoSelect() {
  document.body.classList.add(NO_SELECT)
  window.getSelection()?.removeAllRanges()
}

export function useCardPointer(latest: () => PointerBoard) {
  const drag = useRef<CardDrag | null>(null)
  const band = useRef<{ start: BoardPoint; press: ScreenPoint; moved: boolean } | null>(null)
  const resize = useRef<{ id: number; press: ScreenPoint; start: Size; last: Size | null } | null>(null)
  const [dragView, setDragView] = useState<DragView>(NO_DRAG)
  const [bandRect, setBandRect] = useState<Rect | null>(null)

  const endDrag = () => {
    const current = drag.current
    drag.current = null
    document.body.classList.remove(NO_SELECT)
    setDragView(NO_DRAG)
    if (current?.hover !== null && current?.hover !== undefined) latest().onDragHoverProject(null)
  }

  const backToOrigins = (current: CardDrag) => latest().movePositions(new Map(current.members.map((m) => [m.id, m.origin])))

  const cardPointerDown = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const board = latest()
    if (event.button !== 0 || board.panReady) return
    if (event.target instanceof Element && isExternalLinkTarget(event.target)) return
    if (event.shiftKey) {
      const next = new Set(board.selection)
      if (next.has(item.id)) next.delete(item.id)
      else next.add(item.id)
      board.setSelection(next)
      return
    }
    board.touch(item.id)
    event.currentTarget.setPointerCapture?.(event.pointerId)
    const group = board.selection.has(item.id) && board.selection.size > 1
    if (!group && board.selection.size > 0 && !board.selection.has(item.id)) board.setSelection(new Set())
    const visible = new Set(board.visibleIds())
    const ids = group ? [...board.selection].filter((id) => visible.has(id)) : [item.id]
    const members = ids.map((id) => {
      const rect = board.rectOf(id)
      return { id, origin: { x: rect.x, y: rect.y }, size: { w: rect.w, h: rect.h } }
    })
    const at = board.toCanvas(eventPoint(event))
    const own = board.rectOf(item.id)
    drag.current = {
      id: item.id,
      pointerId: event.pointerId,
      grab: { x: at.x - own.x, y: at.y - own.y },
      press: eventPoint(event),
      members,
      moved: false,
      outside: false,
      hover: null,
      last: new Map(),
    }
  }

  const cardPointerMove = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const current = drag.current
    if (!current || current.id !== item.id || current.pointerId !== event.pointerId) return
    const pointer = eventPoint(event)
    if (!current.moved) {
      if (!beyondThreshold(current.press, pointer, DRAG_THRESHOLD)) return
      current.moved = true
      beginNoSelect()
    }
    const board = latest()
    const box = board.scrollBox()
    const outside = !!box && (pointer.x < box.left || pointer.x > box.right || pointer.y < box.top || pointer.y > box.bottom)
    const ids = new Set(current.members.map((m) => m.id))
    if (outside) {
      current.outside = true
      const hover = hoveredFolder(pointer.x, pointer.y)
      if (hover !== current.hover) {
        current.hover = hover
        board.onDragHoverProject(hover)
      }
      setDragView({ ids, ghost: { at: pointer, members: current.members, grabbed: current.id } })
      return
    }
    if (current.outside) {
      current.outside = false
      if (current.hover !== null) {
        current.hover = null
        board.onDragHoverProject(null)
      }
    }
    setDragView((view) => (view.ghost === null && view.ids.size === ids.size ? view : { ids, ghost: null }))
    const at = board.toCanvas(pointer)
    const grabbed = current.members.find((m) => m.id === current.id)!
    current.last = dragPositions(current.members, grabbed, { x: at.x - current.grab.x, y: at.y - current.grab.y })
    board.movePositions(current.last)
  }

  const cardPointerUp = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    // The browser may fold the last moves into the release; the release's point is the final one.
    cardPointerMove(event, item)
    const current = drag.current
    if (!current || current.id !== item.id || current.pointerId !== event.pointerId) return
    const board = latest()
    const ids = current.members.map((m) => m.id)
    if (current.outside && current.hover !== null) {
      const target = current.hover
      board.dropPositions(ids)
      const left = new Set(board.selection)
      for (const id of ids) left.delete(id)
      board.setSelection(left)
      board.onMoveToProject(ids, target)
    } else if (current.outside) {
      backToOrigins(current)
    } else if (current.moved && current.last.size > 0) {
      if (current.members.length > 1) {
        const list = [...current.last].map(([id, p]) => ({ item_id: id, pos_x: Math.round(p.x), pos_y: Math.round(p.y) }))
        board.onBulkMove(list, true)
      } else {
        const p = current.last.get(current.id)!
        board.onMoveItem(current.id, Math.round(p.x), Math.round(p.y))
      }
    } else if (!current.moved) {
      endDrag()
      board.openEditor(item.id)
      return
    }
    endDrag()
  }

  const cardPointerCancel = (_event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const current = drag.current
    if (!current || current.id !== item.id) return
    if (current.moved) backToOrigins(current)
    endDrag()
  }

  const resizeDown = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    event.stopPropagation()
    if (event.button !== 0 || latest().panReady) return
    event.currentTarget.setPointerCapture?.(event.pointerId)
    const rect = latest().rectOf(item.id)
    resize.current = { id: item.id, press: eventPoint(event), start: { w: rect.w, h: rect.h }, last: null }
    beginNoSelect()
  }

  const resizeMove = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const current = resize.current
    if (!current || current.id !== item.id) return
    event.stopPropagation()
    const board = latest()
    current.last = resizedCardSize(current.start, event.clientX - current.press.x, event.clientY - current.press.y, board.zoom)
    board.setSize(item.id, current.last)
  }

  const resizeUp = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const current = resize.current
    if (!current || current.id !== item.id) return
    event.stopPropagation()
    resize.current = null
    document.body.classList.remove(NO_SELECT)
    if (current.last) latest().onResizeItem(item.id, cardSizePatch(current.last))
  }

  // The rubber band starts only on the empty canvas itself.
  const canvasPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const board = latest()
    if (event.button !== 0 || event.target !== event.currentTarget || board.panReady) return
    event.currentTarget.setPointerCapture?.(event.pointerId)
    band.current = { start: board.toCanvas(eventPoint(event)), press: eventPoint(event), moved: false }
  }

  const canvasPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = band.current
    if (!current) return
    const pointer = eventPoint(event)
    if (!current.moved) {
      if (!beyondThreshold(current.press, pointer, DRAG_THRESHOLD)) return
      current.moved = true
      beginNoSelect()
    }
    const board = latest()
    const rect = spanRect(current.start, board.toCanvas(pointer))
    setBandRect(rect)
    board.setSelection(new Set(board.visibleIds().filter((id) => intersects(board.rectOf(id), rect))))
  }

  const endBand = () => {
    const current = band.current
    band.current = null
    setBandRect(null)
    document.body.classList.remove(NO_SELECT)
    return current
  }

  const canvasPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    canvasPointerMove(event)
    const current = endBand()
    if (current && !current.moved) clearBoard()
  }

  // A click on empty canvas or on the scroll area's background outside it.
  const clearBoard = () => {
    const board = latest()
    board.setSelection(new Set())
    board.closeAllEditors()
  }

  return {
    dragView,
    bandRect,
    cardPointer: { cardPointerDown, cardPointerMove, cardPointerUp, cardPointerCancel, resizeDown, resizeMove, resizeUp },
    canvasPointer: { onPointerDown: canvasPointerDown, onPointerMove: canvasPointerMove, onPointerUp: canvasPointerUp, onPointerCancel: endBand },
    clearBoard,
  }
}
