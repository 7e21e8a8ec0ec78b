/// Arranging a board's cards in date or title order into the visible area.
import type { ItemObject } from '../../data/api'
import { CARD_H, CARD_W, SORT_GAP, SORT_MARGIN, SORT_SIZE_FLEX } from './boardConstants'
import { clampToCanvas, visibleArea, type Rect, type Size, type Viewport } from './boardGeometry'
import { packCards } from './packCards'

export type SortKey = 'date' | 'title'
/// 1 ascending, -1 descending.
export type SortDirection = 1 | -1

type Sortable = Pick<ItemObject, 'id' | 'title' | 'created_at'>

// Rows hold both the ISO form ("2024-05-01T09:00:00") and SQLite's ("2024-05-01 09:00:00");
// compared raw, every space form of a day would sort before every "T" form of it.
function normalizeStamp(stamp: string | null): string {
  return (stamp ?? '').trim().replace(/^(\d{4}-\d{2}-\d{2}) /, '$1T')
}

const koreanCollator = new Intl.Collator('ko')

/// The comparison of an arrangement; the direction applies to ties by id too.
export function cardComparator(key: SortKey, direction: SortDirection): (a: Sortable, b: Sortable) => number {
  const primary =
    key === 'date'
      ? (a: Sortable, b: Sortable) => {
          const left = normalizeStamp(a.created_at)
          const right = normalizeStamp(b.created_at)
          return left < right ? -1 : left > right ? 1 : 0
        }
      : (a: Sortable, b: Sortable) => koreanCollator.compare(a.title, b.title)
  return (a, b) => direction * (primary(a, b) || a.id - b.id)
}

export interface ArrangeCard extends Size {
  id: number
}

/// Where each card of the sorted list goes: packed into a strip across the visible area, below the
/// floating top bar (`topBarBottom` in screen pixels within the board).
export function arrangeInView(sorted: readonly ArrangeCard[], view: Viewport, zoom: number, topBarBottom: number): Map<number, Rect> {
  const area = visibleArea(view, zoom)
  const top = Math.max(SORT_MARGIN, (topBarBottom + SORT_GAP) / zoom)
  const width = Math.max(CARD_W, area.w - 2 * SORT_MARGIN)
  const packed = packCards(sorted, width, SORT_GAP, { flex: SORT_SIZE_FLEX, minW: CARD_W, minH: CARD_H })
  const result = new Map<number, Rect>()
  for (const card of sorted) {
    const place = packed.get(card.id)!
    const size = { w: Math.round(place.w), h: Math.round(place.h) }
    const corner = clampToCanvas(
      { x: Math.round(area.x + SORT_MARGIN + place.x), y: Math.round(area.y + top + place.y) },
      size,
    )
    result.set(card.id, { ...corner, ...size })
  }
  return result
}
