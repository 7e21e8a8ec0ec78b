/// Where cards and editors stand on the canvas: sizes, default cells, snapping and clamping.
import type { ItemObject } from '../../data/api'
import { CANVAS_H, CANVAS_W, CARD_H, CARD_W, EXP_H, EXP_W, GRID } from './boardConstants'

export interface Point {
  x: number
  y: number
}

export interface Size {
  w: number
  h: number
}

export interface Rect extends Point, Size {}

/// A point on the canvas, in canvas units (before the zoom). Not interchangeable with a ScreenPoint.
export type BoardPoint = Point & { readonly __space: 'board' }

/// A point on the screen in pixels, as pointer events report it.
export type ScreenPoint = Point & { readonly __space: 'screen' }

export const boardPoint = (x: number, y: number) => ({ x, y }) as BoardPoint

/// Where a pointer or drag event happened on the screen.
export const eventPoint = (event: { clientX: number; clientY: number }) => ({ x: event.clientX, y: event.clientY }) as ScreenPoint

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value))

export const snapToGrid = (value: number) => Math.round(value / GRID) * GRID

/// The card's stored size, each missing value the default, held within the minimum and the canvas.
export function storedCardSize(item: Pick<ItemObject, 'card_w' | 'card_h'>): Size {
  return { w: clamp(item.card_w ?? CARD_W, CARD_W, CANVAS_W), h: clamp(item.card_h ?? CARD_H, CARD_H, CANVAS_H) }
}

/// The cell of the i-th visible card without a stored position: three columns, rows 160 apart.
export function defaultCell(index: number): Point {
  return { x: 40 + (index % 3) * (CARD_W + 100), y: 40 + Math.floor(index / 3) * (CARD_H + 70) }
}

/// The stored position when both coordinates are set, else the default cell.
export function storedCardPosition(item: Pick<ItemObject, 'pos_x' | 'pos_y'>, index: number): Point {
  return item.pos_x !== null && item.pos_y !== null ? { x: item.pos_x, y: item.pos_y } : defaultCell(index)
}

/// Keeps a card of the given size wholly on the canvas.
export function clampToCanvas(point: Point, size: Size): Point {
  return { x: clamp(point.x, 0, CANVAS_W - size.w), y: clamp(point.y, 0, CANVAS_H - size.h) }
}

/// The new card size after a resize drag of (dx, dy) screen pixels at the zoom.
export function resizedCardSize(start: Size, dx: number, dy: number, zoom: number): Size {
  return {
    w: clamp(snapToGrid(start.w + dx / zoom), CARD_W, CANVAS_W),
    h: clamp(snapToGrid(start.h + dy / zoom), CARD_H, CANVAS_H),
  }
}

/// The stored form of a card size: null where it is the default.
export function cardSizePatch(size: Size): { card_w: number | null; card_h: number | null } {
  return { card_w: size.w === CARD_W ? null : size.w, card_h: size.h === CARD_H ? null : size.h }
}

/// The visible part of the canvas in canvas units.
export interface Viewport {
  scrollLeft: number
  scrollTop: number
  clientWidth: number
  clientHeight: number
}

export function visibleArea(view: Viewport, zoom: number): Rect {
  return { x: view.scrollLeft / zoom, y: view.scrollTop / zoom, w: view.clientWidth / zoom, h: view.clientHeight / zoom }
}

/// Where the top-bar buttons put a new card: the centre of the visible area's upper-left quarter.
export function newCardPosition(view: Viewport, zoom: number): Point {
  const area = visibleArea(view, zoom)
  return clampToCanvas({ x: area.x + area.w / 4 - CARD_W / 2, y: area.y + area.h / 4 - CARD_H / 2 }, { w: CARD_W, h: CARD_H })
}

/// The opening size of a card's editor in screen pixels: the stored size, never below the default.
export function editorSize(item: Pick<ItemObject, 'editor_w' | 'editor_h'>): Size {
  return { w: Math.max(EXP_W, item.editor_w ?? EXP_W), h: Math.max(EXP_H, item.editor_h ?? EXP_H) }
}

/// Puts an editor frame (w, h in screen pixels) inside the visible area with a margin, then inside the canvas.
export function clampEditorFrame(corner: Point, size: Size, view: Viewport, zoom: number): Point {
  const area = visibleArea(view, zoom)
  const w = size.w / zoom
  const h = size.h / zoom
  const margin = 8 / zoom
  const inView = {
    x: clamp(corner.x, area.x + margin, Math.max(area.x + margin, area.x + area.w - w - margin)),
    y: clamp(corner.y, area.y + margin, Math.max(area.y + margin, area.y + area.h - h - margin)),
  }
  return { x: clamp(inView.x, 0, Math.max(0, CANVAS_W - w)), y: clamp(inView.y, 0, Math.max(0, CANVAS_H - h)) }
}

/// Open overlap of two rectangles: touching edges do not count.
export function intersects(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h
}

/// True when b lies inside a, edges included.
export function contains(a: Rect, b: Rect): boolean {
  return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h
}

/// The rectangle spanned by two corners in any order.
export function spanRect(a: Point, b: Point): Rect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) }
}
