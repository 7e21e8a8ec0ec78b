/// Where list mode puts the file list, the shown editor and the search panel on the board's visible
/// area, in screen pixels and in canvas units.
import { FS_EDITOR_MIN, FS_GAP, FS_MARGIN, SEARCH_GAP } from './boardConstants'
import type { Rect, Viewport } from './boardGeometry'
import { clampFileListWidth } from './fileListWidth'

export interface ListLayoutInput {
  view: Viewport
  /// Bottom of the top bar inside the board plus the gap.
  topLine: number
  /// 0 for a todo (no search panel), else the gap and the panel's width.
  side: number
  preferredListWidth: number
}

export interface ListLayout {
  listWidth: number
  /// Room the list could take: the separator's upper bound.
  listRoom: number
  /// Screen pixels inside the visible area.
  list: Rect
  editor: Rect
  panelLeft: number
}

/// The side taken by the search panel beside a memo: nothing for a todo.
export const listSide = (isTodo: boolean, panelWidth: number) => (isTodo ? 0 : SEARCH_GAP + panelWidth)

export function listLayout({ view, topLine, side, preferredListWidth }: ListLayoutInput): ListLayout {
  const width = view.clientWidth
  const listRoom = width - 2 * FS_MARGIN - FS_GAP - FS_EDITOR_MIN - side
  const listWidth = clampFileListWidth(preferredListWidth, listRoom)
  const editorLeft = FS_MARGIN + listWidth + FS_GAP
  const editorWidth = Math.max(FS_EDITOR_MIN, width - editorLeft - side - FS_MARGIN)
  const height = Math.max(200, view.clientHeight - topLine - FS_MARGIN)
  return {
    listWidth,
    listRoom,
    list: { x: FS_MARGIN, y: topLine, w: listWidth, h: height },
    editor: { x: editorLeft, y: topLine, w: editorWidth, h: height },
    panelLeft: editorLeft + editorWidth + SEARCH_GAP,
  }
}

/// A rectangle of the visible area (screen pixels) as a frame on the canvas: corner in canvas units,
/// size kept, for drawing at 1 / zoom.
export const toCanvasFrame = (rect: Rect, view: Viewport, zoom: number): Rect => ({
  x: (rect.x + view.scrollLeft) / zoom,
  y: (rect.y + view.scrollTop) / zoom,
  w: rect.w,
  h: rect.h,
})
