/// Free-rectangle packing of cards into a strip of fixed width and unbounded height, top-left
/// first, letting each card shrink or grow by a few pixels to use a gap.
import { contains, intersects, type Rect } from './boardGeometry'

export interface PackInput {
  id: number
  w: number
  h: number
}

export interface PackOptions {
  flex?: number
  minW?: number
  minH?: number
}

/// The free rectangle split around an occupied one: the bands above, below, left and right of it.
function splitAround(free: Rect, used: Rect): Rect[] {
  const parts: Rect[] = []
  if (used.y > free.y) parts.push({ x: free.x, y: free.y, w: free.w, h: used.y - free.y })
  const freeBottom = free.y + free.h
  const usedBottom = used.y + used.h
  if (freeBottom > usedBottom) parts.push({ x: free.x, y: usedBottom, w: free.w, h: freeBottom - usedBottom })
  if (used.x > free.x) parts.push({ x: free.x, y: free.y, w: used.x - free.x, h: free.h })
  const freeRight = free.x + free.w
  const usedRight = used.x + used.w
  if (freeRight > usedRight) parts.push({ x: usedRight, y: free.y, w: freeRight - usedRight, h: free.h })
  return parts
}

/// Drops every rectangle inside another one; of two equal ones the earlier stays.
function pruneContained(list: Rect[]): Rect[] {
  return list.filter((rect, i) => !list.some((other, j) => j !== i && contains(other, rect) && (!contains(rect, other) || j < i)))
}

/// Places the cards in order; answers each id's {x, y, w, h}.
export function packCards(cards: readonly PackInput[], width: number, gap: number, options: PackOptions = {}): Map<number, Rect> {
  const flex = options.flex ?? 0
  const minW = options.minW ?? 0
  const minH = options.minH ?? 0
  let free: Rect[] = [{ x: 0, y: 0, w: width, h: Infinity }]
  let bottom = 0
  const placed = new Map<number, Rect>()
  for (const card of cards) {
    const ww = Math.min(card.w, width)
    const wmin = Math.min(ww, Math.max(minW, ww - flex))
    const hmin = Math.min(card.h, Math.max(minH, card.h - flex))
    let chosen: Rect | null = null
    for (const rect of free) {
      if (rect.w < wmin || rect.h < hmin) continue
      if (!chosen || rect.y < chosen.y || (rect.y === chosen.y && rect.x < chosen.x)) chosen = rect
    }
    let place: Rect
    if (chosen) {
      place = { x: chosen.x, y: chosen.y, w: chosen.w >= ww ? ww : chosen.w, h: chosen.h >= card.h ? card.h : chosen.h }
      const extraW = chosen.w - place.w - gap
      if (extraW > 0 && extraW <= flex) place.w += extraW
      if (Number.isFinite(chosen.h)) {
        const extraH = chosen.h - place.h - gap
        if (extraH > 0 && extraH <= flex) place.h += extraH
      }
    } else {
      place = { x: 0, y: bottom, w: ww, h: card.h }
    }
    placed.set(card.id, place)
    bottom = Math.max(bottom, place.y + place.h + gap)
    const used = { x: place.x, y: place.y, w: place.w + gap, h: place.h + gap }
    free = pruneContained(free.flatMap((rect) => (intersects(rect, used) ? splitAround(rect, used) : [rect])))
  }
  return placed
}
