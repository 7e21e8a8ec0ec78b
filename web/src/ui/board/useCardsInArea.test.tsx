// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { makeItem } from '../testing/boardFixture'
import type { Point, Rect } from './boardGeometry'
import { useCardPlacement } from './useCardPlacement'
import { useCardsInArea } from './useCardsInArea'

// Cards 1-4 side by side along the top edge; the area holds the first two.
const ITEMS = [1, 2, 3, 4].map((id) => makeItem(id, { pos_x: (id - 1) * 300, pos_y: 0 }))
const AREA: Rect = { x: 0, y: 0, w: 500, h: 200 }

const ids = (cards: readonly { item: { id: number } }[]) => cards.map((card) => card.item.id).join(' ')

function useBoard(area: Rect | null) {
  const placement = useCardPlacement(ITEMS)
  return { placement, cards: useCardsInArea(placement, area) }
}

describe('cards in the drawn area across drag frames', () => {
  it.each<[string, [number, Point][][], string]>([
    ['keeps the cards still in the area in the board order', [[[2, { x: 10, y: 10 }]]], '1 2'],
    ['drops a card carried out of the area', [[[1, { x: 1200, y: 0 }]]], '2'],
    ['takes in a card carried into it, at its place in the board order', [[[4, { x: 20, y: 20 }]]], '1 2 4'],
    ['follows a group over several frames', [[[3, { x: 0, y: 100 }], [1, { x: 900, y: 0 }]], [[1, { x: 100, y: 100 }]], [[3, { x: 2000, y: 0 }]]], '1 2'],
  ])('%s', (_name, frames, wanted) => {
    const { result } = renderHook(() => useBoard(AREA))
    expect(ids(result.current.cards)).toBe('1 2')
    for (const frame of frames) act(() => result.current.placement.movePositions(frame))
    expect(ids(result.current.cards)).toBe(wanted)
    // The same as looking at every card afresh.
    const fresh = renderHook(() => useCardsInArea(result.current.placement, AREA)).result.current
    expect(ids(result.current.cards)).toBe(ids(fresh))
  })

  it('looks at every card again when the area or the sizes change', () => {
    let area: Rect | null = AREA
    const { result, rerender } = renderHook(() => useBoard(area))
    area = { x: 600, y: 0, w: 600, h: 200 }
    rerender()
    expect(ids(result.current.cards)).toBe('3 4')
    act(() => result.current.placement.setSizes([[1, { w: 700, h: 90 }]]))
    expect(ids(result.current.cards)).toBe('1 3 4')
    area = null
    rerender()
    expect(ids(result.current.cards)).toBe('1 2 3 4')
  })
})
