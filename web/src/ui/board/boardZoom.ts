/// The board's zoom: its range, its stored value and the scroll that keeps an anchor point in place.
import { MAX_ZOOM, MIN_ZOOM, ZOOM_KEY } from './boardConstants'
import { clamp, type Point } from './boardGeometry'

/// A requested zoom held in range and rounded to one decimal.
export function normalizeZoom(zoom: number): number {
  return Math.round(clamp(zoom, MIN_ZOOM, MAX_ZOOM) * 10) / 10
}

/// The stored zoom; 1 when it is absent or not a number.
export function readStoredZoom(): number {
  let text: string | null = null
  try {
    text = localStorage.getItem(ZOOM_KEY)
  } catch {
    return 1
  }
  const value = text === null || text.trim() === '' ? Number.NaN : Number(text)
  return Number.isFinite(value) ? normalizeZoom(value) : 1
}

export function writeStoredZoom(zoom: number): void {
  try {
    localStorage.setItem(ZOOM_KEY, String(zoom))
  } catch {
    // The zoom is only a convenience; the next start opens at the default.
  }
}

/// The scroll position after a zoom change that keeps the anchor (relative to the scroll box) in place.
export function anchoredScroll(scroll: Point, anchor: Point, from: number, to: number): Point {
  return { x: ((scroll.x + anchor.x) / from) * to - anchor.x, y: ((scroll.y + anchor.y) / from) * to - anchor.y }
}
