/// Which part of the canvas the board draws cards for: the visible area and a margin around it, so
/// cards off screen cost nothing while a short scroll still finds its cards drawn.
import { intersects, visibleArea, type Rect, type Viewport } from './boardGeometry'

/// Canvas units drawn beyond each edge of the view; the drawn area also moves in steps of this.
export const DRAW_MARGIN = 400

/// The canvas area to draw cards in, or null when the view has no size yet (nothing is laid out,
/// so nothing can be told off screen): then every card is drawn.
export function drawnArea(view: Viewport, zoom: number): Rect | null {
  if (view.clientWidth <= 0 || view.clientHeight <= 0) return null
  const area = visibleArea(view, zoom)
  // Snapped outwards to the margin's grid, so scrolling within a step changes nothing drawn.
  const left = Math.floor((area.x - DRAW_MARGIN) / DRAW_MARGIN) * DRAW_MARGIN
  const top = Math.floor((area.y - DRAW_MARGIN) / DRAW_MARGIN) * DRAW_MARGIN
  const right = Math.ceil((area.x + area.w + DRAW_MARGIN) / DRAW_MARGIN) * DRAW_MARGIN
  const bottom = Math.ceil((area.y + area.h + DRAW_MARGIN) / DRAW_MARGIN) * DRAW_MARGIN
  return { x: left, y: top, w: right - left, h: bottom - top }
}

/// The scroll box's view of the canvas; an empty one before the box exists.
export const viewportOf = (scroll: HTMLElement | null): Viewport =>
  scroll
    ? { scrollLeft: scroll.scrollLeft, scrollTop: scroll.scrollTop, clientWidth: scroll.clientWidth, clientHeight: scroll.clientHeight }
    : { scrollLeft: 0, scrollTop: 0, clientWidth: 0, clientHeight: 0 }

export const sameArea = (a: Rect | null, b: Rect | null): boolean =>
  a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h)

/// Whether a card of this rectangle is drawn in the area (null: everything is).
export const isDrawn = (rect: Rect, area: Rect | null): boolean => area === null || intersects(rect, area)
