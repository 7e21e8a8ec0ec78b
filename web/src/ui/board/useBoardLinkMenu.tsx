/// Links made by hand on the board: the drag from an out-port, its preview line, and the menu of a
/// drag released on empty canvas (a new linked memo there, a todo generated from the memo, or a card
/// of another folder).
import { useCallback, useRef, useState } from 'react'
import type { ItemObject } from '../../data/api'
import { CANVAS_H, CANVAS_W } from './boardConstants'
import type { BoardController } from './boardController'
import type { BoardPoint, Point, Rect, ScreenPoint } from './boardGeometry'
import { ARROW_GAP, cardAtLinkPoint, edgePath, inPort, outPort } from './boardLinks'
import { LinkMenu } from './LinkMenu'
import { useLinkDrag, type LinkMenuState } from './useLinkDrag'

interface BoardLinkMenuDeps {
  controller: () => BoardController
  zoom: number
  panReady: boolean
  toCanvas(screen: ScreenPoint): BoardPoint
  /// The cards on the canvas with their rectangles; an open editor's card is not among them.
  cards(): { item: ItemObject; rect: Rect }[]
  cardAt(id: number): { item: ItemObject; rect: Rect } | null
  /// Where the arrows of a card attach: its editor's frame while open.
  anchorOf(id: number): Rect | null
  rectOf(id: number): Rect
  pointsTo(source: number): ReadonlySet<number>
  crossLinked(source: number, external: number): boolean
  markFresh(id: number): void
  openEditor(id: number, known: ItemObject): void
  /// A todo generated from the memo's text, placed at the point.
  todoFromMemo(source: ItemObject, point: Point): void
}

export function useBoardLinkMenu(deps: BoardLinkMenuDeps) {
  const [menu, setMenu] = useState<LinkMenuState | null>(null)
  const close = useCallback(() => setMenu(null), [])
  const latest = useRef(deps)
  latest.current = deps
  const linkDrag = useLinkDrag(() => {
    const board = latest.current
    return {
      zoom: board.zoom,
      panReady: board.panReady,
      toCanvas: board.toCanvas,
      cards: () => board.cards().map((card) => ({ id: card.item.id, rect: card.rect })),
      rectOf: (id: number) => board.anchorOf(id) ?? board.rectOf(id),
      pointsTo: board.pointsTo,
      crossLinked: board.crossLinked,
      onAddDep: (from: number, to: number) => board.controller().onAddDep(from, to),
      onAddCrossLink: (from: number, to: number) => board.controller().onAddCrossLink(from, to),
      onRequestMemoLink: (todoId: number) => board.controller().onRequestMemoLink(todoId),
      openMenu: setMenu,
    }
  })

  const linkMemo = async (source: number, point: Point) => {
    const controller = latest.current.controller()
    const item = await controller.onCreateItem('memo', '', cardAtLinkPoint(point))
    if (!item) return
    await controller.onAddDep(source, item.id)
    latest.current.markFresh(item.id)
    latest.current.openEditor(item.id, item)
  }

  const preview = (() => {
    const dragging = linkDrag.drag
    const from = dragging ? deps.anchorOf(dragging.source) : null
    if (!dragging || !from) return null
    const start = outPort(from)
    const snapped = dragging.snap === null ? null : deps.cardAt(dragging.snap)
    const end = snapped ? { x: inPort(snapped.rect).x - ARROW_GAP, y: inPort(snapped.rect).y } : dragging.pointer
    return edgePath(start.x, start.y, end.x, end.y)
  })()

  const source = menu ? (deps.cardAt(menu.source)?.item ?? null) : null
  const layer = () => (
    <>
      {preview && (
        <svg className="board-svg board-link-preview" width={CANVAS_W} height={CANVAS_H} style={{ position: 'absolute', left: 0, top: 0, pointerEvents: 'none', zIndex: 'var(--z-board-backdrop)' }}>
          <path className="board-edge-preview" d={preview} />
        </svg>
      )}
      {menu && (
        <LinkMenu
          point={menu.point}
          sourceIsMemo={source?.kind === 'memo'}
          onMemo={() => void linkMemo(menu.source, menu.point)}
          onTodo={() => source && latest.current.todoFromMemo(source, menu.point)}
          onOtherFolder={() => latest.current.controller().onRequestCrossLink(menu.source, menu.point)}
          onClose={close}
        />
      )}
    </>
  )

  return { linkHandlers: linkDrag.linkHandlers, snap: linkDrag.drag?.snap ?? null, layer }
}
