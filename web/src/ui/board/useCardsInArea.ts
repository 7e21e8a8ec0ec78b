/// The cards of the layout that lie in the drawn area, in the board's order. After a layout step
/// that placed a few cards again (a drag frame), only those are looked at, so cards off screen cost
/// nothing then.
import { useMemo, useRef } from 'react'
import type { Rect } from './boardGeometry'
import { isDrawn, sameArea } from './boardViewport'
import type { CardLayout, LayoutChange } from './useCardPlacement'

interface PlacementView {
  layout: ReadonlyMap<number, CardLayout>
  change: LayoutChange
  indexOf: ReadonlyMap<number, number>
}

/// Two lists in the board's order merged into one in that order.
export function mergeInOrder(a: readonly CardLayout[], b: readonly CardLayout[], indexOf: ReadonlyMap<number, number>): CardLayout[] {
  if (b.length === 0) return a as CardLayout[]
  const rank = (card: CardLayout) => indexOf.get(card.item.id) ?? -1
  const merged: CardLayout[] = []
  let i = 0
  let j = 0
  while (i < a.length && j < b.length) merged.push(rank(a[i]) <= rank(b[j]) ? a[i++] : b[j++])
  while (i < a.length) merged.push(a[i++])
  while (j < b.length) merged.push(b[j++])
  return merged
}

// The cards of `ids` (of the layout) that `area` holds, or with `inside` false does not hold, in
// the board's order.
function placed(ids: Iterable<number>, placement: PlacementView, area: Rect | null, inside: boolean): CardLayout[] {
  const cards: CardLayout[] = []
  for (const id of ids) {
    const card = placement.layout.get(id)
    if (card && isDrawn(card.rect, area) === inside) cards.push(card)
  }
  return cards.sort((a, b) => placement.indexOf.get(a.item.id)! - placement.indexOf.get(b.item.id)!)
}

/// The cards of `ids` that lie outside the drawn area, in the board's order.
export const placedOutside = (ids: ReadonlySet<number>, placement: PlacementView, area: Rect | null): CardLayout[] =>
  ids.size === 0 ? [] : placed(ids, placement, area, false)

export function useCardsInArea(placement: PlacementView, area: Rect | null): readonly CardLayout[] {
  const last = useRef<{ layout: ReadonlyMap<number, CardLayout>; area: Rect | null; cards: readonly CardLayout[] } | null>(null)
  const { layout, change } = placement
  const cards = useMemo(() => {
    const before = last.current
    if (before && change.changed && change.from === before.layout && sameArea(before.area, area)) {
      const moved = new Set(change.changed)
      const kept = before.cards.filter((card) => !moved.has(card.item.id))
      return mergeInOrder(kept, placed(change.changed, placement, area, true), placement.indexOf)
    }
    const all: CardLayout[] = []
    for (const card of layout.values()) if (isDrawn(card.rect, area)) all.push(card)
    return all
    // The placement's change and order are made together with its layout.
  }, [layout, area])
  last.current = { layout, area, cards }
  return cards
}
