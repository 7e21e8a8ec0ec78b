/// Where the live-search panel stands on the canvas: beside the shown editor in list mode, else right
/// of the front editor's frame (kept inside the canvas), drawn at the screen size whatever the zoom.
import type { CSSProperties } from 'react'
import { onCanvasStyle } from './BoardListLayer'
import { CANVAS_W, SEARCH_GAP } from './boardConstants'
import type { Rect, Viewport } from './boardGeometry'
import type { ListLayout } from './listLayout'

export function searchPanelStyle(list: { layout: ListLayout; view: Viewport } | null, frontFrame: Rect | null, width: number, zoom: number): CSSProperties | null {
  if (list) return onCanvasStyle({ x: list.layout.panelLeft, y: list.layout.editor.y, w: width, h: list.layout.editor.h }, list.view, zoom)
  if (!frontFrame) return null
  return {
    left: Math.min(frontFrame.x + frontFrame.w / zoom + SEARCH_GAP / zoom, CANVAS_W - (width + 8) / zoom),
    top: frontFrame.y,
    bottom: 'auto',
    width,
    height: frontFrame.h,
    transform: zoom === 1 ? undefined : `scale(${1 / zoom})`,
    transformOrigin: '0 0',
  }
}
