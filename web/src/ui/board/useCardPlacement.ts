/// Where the board's cards stand and how large they are: the stored values, overridden while the
/// host catches up with a move or resize, and the order cards were last touched in (their stacking).
import { useCallback, useMemo, useRef, useState } from 'react'
import type { ItemObject } from '../../data/api'
import { storedCardPosition, storedCardSize, type Point, type Rect, type Size } from './boardGeometry'

export interface CardLayout {
  item: ItemObject
  rect: Rect
}

/// How the layout came from the one before it: `changed` names the cards placed again, or is null
/// when every card was.
export interface LayoutChange {
  from: ReadonlyMap<number, CardLayout> | null
  changed: readonly number[] | null
}

export const withEntries = <K, V>(map: ReadonlyMap<K, V>, entries: Iterable<[K, V]>) => {
  const next = new Map(map)
  for (const [key, value] of entries) next.set(key, value)
  return next
}

// The keys whose values differ between two maps, those in only one of them included.
function changedKeys<K, V>(before: ReadonlyMap<K, V>, after: ReadonlyMap<K, V>): K[] {
  const changed: K[] = []
  for (const [key, value] of after) if (before.get(key) !== value) changed.push(key)
  for (const key of before.keys()) if (!after.has(key)) changed.push(key)
  return changed
}

export function useCardPlacement(items: ItemObject[]) {
  const [positions, setPositions] = useState<ReadonlyMap<number, Point>>(new Map())
  const [sizes, setSizes] = useState<ReadonlyMap<number, Size>>(new Map())
  const [touchOrder, setTouchOrder] = useState<number[]>([])

  const visible = useMemo(() => items.filter((item) => !item.hidden), [items])
  const hiddenItems = useMemo(() => items.filter((item) => item.hidden), [items])
  const indexOf = useMemo(() => new Map(visible.map((item, index) => [item.id, index])), [visible])
  // A drag frame changes the overrides of the cards in hand only: the last layout is copied and
  // those cards placed again, instead of every card of the board.
  const last = useRef<{ visible: ItemObject[]; positions: ReadonlyMap<number, Point>; sizes: ReadonlyMap<number, Size>; layout: Map<number, CardLayout> } | null>(null)
  const { layout, change } = useMemo(() => {
    const place = (item: ItemObject, index: number): CardLayout => {
      const size = sizes.get(item.id) ?? storedCardSize(item)
      const corner = positions.get(item.id) ?? storedCardPosition(item, index)
      return { item, rect: { x: corner.x, y: corner.y, w: size.w, h: size.h } }
    }
    const before = last.current
    let map: Map<number, CardLayout>
    let changed: number[] | null = null
    if (before && before.visible === visible && before.sizes === sizes) {
      map = new Map(before.layout)
      changed = []
      for (const id of changedKeys(before.positions, positions)) {
        const index = indexOf.get(id)
        if (index === undefined) continue
        map.set(id, place(visible[index], index))
        changed.push(id)
      }
    } else {
      map = new Map()
      visible.forEach((item, index) => map.set(item.id, place(item, index)))
    }
    last.current = { visible, positions, sizes, layout: map }
    const change: LayoutChange = { from: before?.layout ?? null, changed }
    return { layout: map, change }
  }, [visible, indexOf, positions, sizes])
  const zOf = useMemo(() => new Map(touchOrder.map((id, index) => [id, index + 1])), [touchOrder])

  const touch = useCallback((id: number) => setTouchOrder((order) => [...order.filter((other) => other !== id), id]), [])

  /// The drawn rectangle of a visible card; of another card its stored one (a hidden card has none drawn).
  const rectOf = (id: number, item?: ItemObject): Rect => {
    const known = layout.get(id)
    if (known) return known.rect
    const found = item ?? items.find((candidate) => candidate.id === id)
    const size = found ? storedCardSize(found) : { w: 0, h: 0 }
    const corner = found && found.pos_x !== null && found.pos_y !== null ? { x: found.pos_x, y: found.pos_y } : { x: 0, y: 0 }
    return { ...corner, ...size }
  }

  return {
    visible,
    hiddenItems,
    layout,
    /// What the last layout step changed, for views that follow the layout step by step.
    change,
    /// Each visible card's place in the board's order.
    indexOf,
    zOf,
    touch,
    rectOf,
    movePositions: (moved: Iterable<[number, Point]>) => setPositions((map) => withEntries(map, moved)),
    dropPositions: (ids: readonly number[]) =>
      setPositions((map) => {
        const next = new Map(map)
        for (const id of ids) next.delete(id)
        return next
      }),
    setSizes: (resized: Iterable<[number, Size]>) => setSizes((map) => withEntries(map, resized)),
  }
}

export type CardPlacement = ReturnType<typeof useCardPlacement>
