/// Where the board's cards stand and how large they are: the stored values, overridden while the
/// host catches up with a move or resize, and the order cards were last touched in (their stacking).
import { useCallback, useMemo, useState } from 'react'
import type { ItemObject } from '../../data/api'
import { storedCardPosition, storedCardSize, type Point, type Rect, type Size } from './boardGeometry'

export interface CardLayout {
  item: ItemObject
  rect: Rect
}

export const withEntries = <K, V>(map: ReadonlyMap<K, V>, entries: Iterable<[K, V]>) => {
  const next = new Map(map)
  for (const [key, value] of entries) next.set(key, value)
  return next
}

export function useCardPlacement(items: ItemObject[]) {
  const [positions, setPositions] = useState<ReadonlyMap<number, Point>>(new Map())
  const [sizes, setSizes] = useState<ReadonlyMap<number, Size>>(new Map())
  const [touchOrder, setTouchOrder] = useState<number[]>([])

  const visible = useMemo(() => items.filter((item) => !item.hidden), [items])
  const hiddenItems = useMemo(() => items.filter((item) => item.hidden), [items])
  const layout = useMemo(() => {
    const map = new Map<number, CardLayout>()
    visible.forEach((item, index) => {
      const size = sizes.get(item.id) ?? storedCardSize(item)
      const corner = positions.get(item.id) ?? storedCardPosition(item, index)
      map.set(item.id, { item, rect: { ...corner, ...size } })
    })
    return map
  }, [visible, positions, sizes])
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
