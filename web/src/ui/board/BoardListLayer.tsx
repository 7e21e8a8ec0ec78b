/// What list mode lays over the board's visible area besides the editor: the backdrop, the file
/// list and, without a shown card, the hint. Everything is placed in screen pixels of the visible
/// area and drawn on the canvas at 1 / zoom, so it stays put whatever the zoom.
import type { CSSProperties } from 'react'
import type { ItemObject } from '../../data/api'
import type { Rect, Viewport } from './boardGeometry'
import { BoardFileList } from './BoardFileList'
import { FILE_LIST_WIDTH_MAX, FILE_LIST_WIDTH_MIN } from './fileListWidth'
import { FS_MARGIN } from './boardConstants'
import { toCanvasFrame, type ListLayout } from './listLayout'
import type { ListSort } from './listOrder'

/// The style of a rectangle of the visible area drawn on the canvas.
export function onCanvasStyle(rect: Rect, view: Viewport, zoom: number): CSSProperties {
  const frame = toCanvasFrame(rect, view, zoom)
  return {
    position: 'absolute',
    left: frame.x,
    top: frame.y,
    width: frame.w,
    height: frame.h,
    transform: zoom === 1 ? undefined : `scale(${1 / zoom})`,
    transformOrigin: '0 0',
  }
}

export interface BoardListLayerProps {
  layout: ListLayout
  view: Viewport
  zoom: number
  empty: boolean
  /// The voice memo dialog is open: the list and the hint step aside.
  listHidden: boolean
  order: readonly ItemObject[]
  accentOf(id: number): string
  shownId: number | null
  sort: ListSort
  projectId: number
  onWidth(width: number, store: boolean): void
  onShow(id: number): void
  onToggleFavorite(item: ItemObject): void
  onDragHoverProject(folderId: number | null): void
  onDropOnProject(id: number, folderId: number): void
}

export function BoardListLayer(props: BoardListLayerProps) {
  const { layout, view, zoom } = props
  const emptyLeft = layout.editor.x
  const emptyRect = { x: emptyLeft, y: layout.editor.y, w: Math.max(200, view.clientWidth - emptyLeft - FS_MARGIN), h: layout.editor.h }
  const maxWidth = Math.floor(Math.min(FILE_LIST_WIDTH_MAX, Math.max(FILE_LIST_WIDTH_MIN, layout.listRoom)))
  return (
    <>
      <div className="board-fs-backdrop" style={{ ...onCanvasStyle({ x: 0, y: 0, w: view.clientWidth, h: view.clientHeight }, view, zoom), inset: 'auto' }} />
      {!props.listHidden && (
        <BoardFileList
          order={props.order}
          accentOf={props.accentOf}
          shownId={props.shownId}
          sort={props.sort}
          projectId={props.projectId}
          style={onCanvasStyle(layout.list, view, zoom)}
          width={layout.listWidth}
          maxWidth={view.clientWidth > 0 ? maxWidth : FILE_LIST_WIDTH_MAX}
          onWidth={props.onWidth}
          onShow={props.onShow}
          onToggleFavorite={props.onToggleFavorite}
          onDragHoverProject={props.onDragHoverProject}
          onDropOnProject={props.onDropOnProject}
        />
      )}
      {props.empty && !props.listHidden && (
        <div className="board-fs-empty" style={onCanvasStyle(emptyRect, view, zoom)}>
          왼쪽 목록에서 메모 또는 할일을 선택하세요
        </div>
      )}
    </>
  )
}
