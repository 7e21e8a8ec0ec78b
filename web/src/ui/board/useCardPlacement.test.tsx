// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { makeItem } from '../testing/boardFixture'
import { useCardPlacement, type CardPlacement } from './useCardPlacement'

// The third card has no stored place and stands in the grid cell of its index.
const ITEMS = [makeItem(1, { pos_x: 10, pos_y: 20 }), makeItem(2, { pos_x: 300, pos_y: 20 }), makeItem(3, { pos_x: null, pos_y: null })]

/// "id@x,y wxh" for every card, in the board's order.
const shown = (placement: CardPlacement) =>
  [...placement.layout.values()].map(({ item, rect }) => `${item.id}@${rect.x},${rect.y} ${rect.w}x${rect.h}`).join(' ')

describe('card placement across overrides', () => {
  it.each<[string, ((placement: CardPlacement) => void)[], string]>([
    ['moves the cards in hand only', [(p) => p.movePositions([[1, { x: 50, y: 60 }], [3, { x: 70, y: 80 }]])], '1@50,60 260x90 2@300,20 260x90 3@70,80 260x90'],
    ['keeps the last of two moves', [(p) => p.movePositions([[1, { x: 5, y: 5 }]]), (p) => p.movePositions([[1, { x: 50, y: 60 }]])], '1@50,60 260x90 2@300,20 260x90 3@?'],
    ['puts cards whose overrides go back in their stored places', [(p) => p.movePositions([[2, { x: 1, y: 1 }], [3, { x: 2, y: 2 }]]), (p) => p.dropPositions([2, 3])], '1@10,20 260x90 2@300,20 260x90 3@?'],
    ['moves a resized card at its new size', [(p) => p.setSizes([[2, { w: 400, h: 200 }]]), (p) => p.movePositions([[2, { x: 9, y: 9 }]])], '1@10,20 260x90 2@9,9 400x200 3@?'],
  ])('%s', (_name, steps, wanted) => {
    const { result } = renderHook(() => useCardPlacement(ITEMS))
    const cell = shown(result.current).split(' 3@')[1]
    for (const step of steps) act(() => step(result.current))
    expect(shown(result.current)).toBe(wanted.replace('3@?', `3@${cell}`))
  })
})
