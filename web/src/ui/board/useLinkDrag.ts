/// Making links by hand: a drag from a card's out-port that snaps to the nearest in-port, a release on
/// a card, an external card or empty canvas (which opens the link menu), and the click on a todo's
/// in-port that asks for a memo link.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import type { ItemObject } from '../../data/api'
import { eventPoint, type BoardPoint, type Point, type Rect, type ScreenPoint } from './boardGeometry'
import { IN_PORT_CLICK, linkMenuPlace, opensLinkMenu, outPort, snapTarget } from './boardLinks'

/// What the link drag reads of the board when an event arrives.
export interface LinkDragBoard {
  zoom: number
  panReady: boolean
  toCanvas(screen: ScreenPoint): BoardPoint
  /// The cards on the canvas (not hidden, editor closed) with their rectangles.
  cards(): Iterable<{ id: number; rect: Rect }>
  rectOf(id: number): Rect
  /// The cards the source already points to, by dependency edges.
  pointsTo(source: number): ReadonlySet<number>
  /// Whether a cross link from the source to this external card exists.
  crossLinked(source: number, external: number): boolean
  onAddDep(from: number, to: number): unknown
  onAddCrossLink(from: number, to: number): unknown
  onRequestMemoLink(todoId: number): void
  openMenu(menu: LinkMenuState): void
}

export interface LinkDragState {
  source: number
  pointerId: number
  pointer: Point
  snap: number | null
}

export interface LinkMenuState {
  source: number
  point: Point
}

const NO_SELECT = 'ln-drag-no-select'

// A link released on a card of the board finds its id; on a card of another folder, its port's.
const CARD_ID = { selector: '.board-card[data-item-id]', attribute: 'data-item-id' }
const EXTERNAL_ID = { selector: '[data-ext-port]', attribute: 'data-ext-port' }

/// The id that the element matching `target` under a screen point carries, as a number.
function idUnder(point: ScreenPoint, target: { selector: string; attribute: string }): number | null {
  const hit = document.elementFromPoint?.(point.x, point.y)?.closest(target.selector)
  const value = hit?.getAttribute(target.attribute)
  return value ? Number(value) : null
}

export function useLinkDrag(latest: () => LinkDragBoard) {
  // Events read the refs, which move at once; the state only draws the preview.
  const dragRef = useRef<LinkDragState | null>(null)
  const [drag, setDragView] = useState<LinkDragState | null>(null)
  const inPress = useRef<{ id: number; press: ScreenPoint; pointerId: number } | null>(null)
  const setDrag = (next: LinkDragState | null) => {
    dragRef.current = next
    setDragView(next)
  }

  const snapFor = (board: LinkDragBoard, source: number, pointer: Point) => {
    const linked = board.pointsTo(source)
    const candidates = [...board.cards()].filter((card) => card.id !== source && !linked.has(card.id))
    return snapTarget(pointer, candidates, board.zoom)
  }

  const connectPointerDown = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    event.stopPropagation()
    const board = latest()
    if (event.button !== 0 || board.panReady) return
    event.currentTarget.setPointerCapture?.(event.pointerId)
    document.body.classList.add(NO_SELECT)
    window.getSelection()?.removeAllRanges()
    setDrag({ source: item.id, pointerId: event.pointerId, pointer: board.toCanvas(eventPoint(event)), snap: null })
  }

  const connectPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    const drag = dragRef.current
    if (!drag || drag.pointerId !== event.pointerId) return
    event.stopPropagation()
    const board = latest()
    const pointer = board.toCanvas(eventPoint(event))
    setDrag({ ...drag, pointer, snap: snapFor(board, drag.source, pointer) })
  }

  const connectPointerUp = (event: ReactPointerEvent<HTMLElement>) => {
    const drag = dragRef.current
    if (!drag || drag.pointerId !== event.pointerId) return
    event.stopPropagation()
    setDrag(null)
    document.body.classList.remove(NO_SELECT)
    const board = latest()
    const { source } = drag
    const screen = eventPoint(event)
    const pointer = board.toCanvas(screen)
    const target = snapFor(board, source, pointer) ?? idUnder(screen, CARD_ID)
    // Released on the card itself: nothing, not even the menu.
    if (target === source) return
    if (target !== null) {
      if (!board.pointsTo(source).has(target)) board.onAddDep(source, target)
      return
    }
    const external = idUnder(screen, EXTERNAL_ID)
    if (external !== null && !board.crossLinked(source, external)) {
      board.onAddCrossLink(source, external)
      return
    }
    const port = outPort(board.rectOf(source))
    const zoom = board.zoom
    if (opensLinkMenu({ x: pointer.x * zoom, y: pointer.y * zoom }, { x: port.x * zoom, y: port.y * zoom })) {
      board.openMenu({ source, point: linkMenuPlace(pointer) })
    }
  }

  const connectPointerCancel = () => {
    if (!dragRef.current) return
    setDrag(null)
    document.body.classList.remove(NO_SELECT)
  }

  // A todo's in-port is a button as well: press and release close together ask for a memo link.
  const inPortDown = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    if (item.kind !== 'todo' || event.button !== 0 || latest().panReady) return
    event.stopPropagation()
    event.currentTarget.setPointerCapture?.(event.pointerId)
    inPress.current = { id: item.id, press: eventPoint(event), pointerId: event.pointerId }
  }

  const inPortUp = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => {
    const press = inPress.current
    if (!press || press.id !== item.id || press.pointerId !== event.pointerId) return
    event.stopPropagation()
    inPress.current = null
    const release = eventPoint(event)
    if (Math.hypot(release.x - press.press.x, release.y - press.press.y) <= IN_PORT_CLICK) latest().onRequestMemoLink(item.id)
  }

  return {
    drag,
    linkHandlers: { connectPointerDown, connectPointerMove, connectPointerUp, connectPointerCancel, inPortDown, inPortUp },
  }
}
