/// The board's side of the pointer work on cards: screen points to canvas points, the selection,
/// and what a drag, band or resize changes on the board.
import { useRef, useState, type RefObject } from 'react'
import { boardPoint, type BoardPoint, type ScreenPoint } from './boardGeometry'
import type { CardPlacement } from './useCardPlacement'
import { useCardPointer, type PointerBoard } from './useCardPointer'
import type { TaskBoardViewProps } from './boardController'

interface BoardPointerDeps {
  props: TaskBoardViewProps
  placement: CardPlacement
  zoom: number
  panReady: boolean
  scrollRef: RefObject<HTMLDivElement | null>
  canvasRef: RefObject<HTMLDivElement | null>
  /// Ids of the cards whose editor is open; their cards are not on the canvas.
  editing(): ReadonlySet<number>
  openEditor(id: number): void
  closeAllEditors(): void
}

export function useBoardPointer(deps: BoardPointerDeps) {
  const { props, placement, zoom, scrollRef, canvasRef } = deps
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set())

  const toCanvas = (screen: ScreenPoint): BoardPoint => {
    const box = canvasRef.current?.getBoundingClientRect()
    return box ? boardPoint((screen.x - box.left) / zoom, (screen.y - box.top) / zoom) : boardPoint(0, 0)
  }

  const board: PointerBoard = {
    zoom,
    panReady: deps.panReady,
    scrollBox: () => scrollRef.current?.getBoundingClientRect() ?? null,
    toCanvas,
    visibleIds: () => {
      const editing = deps.editing()
      return [...placement.layout.keys()].filter((id) => !editing.has(id))
    },
    rectOf: (id) => placement.rectOf(id),
    selection,
    setSelection,
    movePositions: (moved) => placement.movePositions(moved),
    dropPositions: placement.dropPositions,
    setSize: (id, size) => placement.setSizes([[id, size]]),
    touch: placement.touch,
    openEditor: deps.openEditor,
    closeAllEditors: deps.closeAllEditors,
    onMoveItem: props.controller.onMoveItem,
    onBulkMove: props.controller.onBulkMove,
    onMoveToProject: props.controller.onMoveToProject,
    onDragHoverProject: props.controller.onDragHoverProject,
    onResizeItem: props.controller.onResizeItem,
  }
  const latest = useRef(board)
  latest.current = board
  const pointer = useCardPointer(() => latest.current)
  return { ...pointer, selection, setSelection, toCanvas }
}
