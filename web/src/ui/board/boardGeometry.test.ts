import { describe, expect, it } from 'vitest'
import { cardSizePatch, clampEditorFrame, clampToCanvas, newCardPosition, resizedCardSize, storedCardPosition, storedCardSize } from './boardGeometry'
import { dragPositions, beyondThreshold } from './cardDrag'

const view = (scrollLeft: number, scrollTop: number, clientWidth = 1000, clientHeight = 600) => ({ scrollLeft, scrollTop, clientWidth, clientHeight })

describe('card size and position', () => {
  it.each([
    [{ card_w: null, card_h: null }, { w: 260, h: 90 }],
    [{ card_w: 5000, card_h: 9000 }, { w: 3000, h: 2000 }],
    [{ card_w: 100, card_h: 40 }, { w: 260, h: 90 }],
    [{ card_w: 400, card_h: null }, { w: 400, h: 90 }],
  ])('stored size %o is drawn at %o', (stored, size) => expect(storedCardSize(stored)).toEqual(size))

  it.each([
    [{ pos_x: 500, pos_y: 300 }, 7, { x: 500, y: 300 }],
    // Half a position counts as none: the card takes its default cell.
    [{ pos_x: 500, pos_y: null }, 0, { x: 40, y: 40 }],
    [{ pos_x: null, pos_y: null }, 4, { x: 400, y: 200 }],
    [{ pos_x: null, pos_y: null }, 5, { x: 760, y: 200 }],
  ])('position of %o at index %i', (stored, index, point) => expect(storedCardPosition(stored, index)).toEqual(point))

  it.each([
    [{ x: -20, y: -5 }, { w: 260, h: 90 }, { x: 0, y: 0 }],
    [{ x: 2900, y: 1950 }, { w: 260, h: 90 }, { x: 2740, y: 1910 }],
    [{ x: 100, y: 100 }, { w: 3000, h: 2000 }, { x: 0, y: 0 }],
  ])('clamps %o of size %o onto the canvas', (point, size, expected) => expect(clampToCanvas(point, size)).toEqual(expected))

  it('puts a new card at the centre of the upper-left quarter of the view, inside the canvas', () => {
    expect(newCardPosition(view(0, 0), 1)).toEqual({ x: 250 - 130, y: 150 - 45 })
    expect(newCardPosition(view(200, 100), 2)).toEqual({ x: 100 + 125 - 130, y: 50 + 75 - 45 })
    expect(newCardPosition(view(6000, 4000), 2)).toEqual({ x: 2740, y: 1910 })
  })
})

describe('resizing', () => {
  it.each([
    [{ w: 260, h: 90 }, 43, 12, 1, { w: 305, h: 100 }],
    // Screen pixels count half at zoom 2.
    [{ w: 300, h: 100 }, 100, 100, 2, { w: 350, h: 150 }],
    [{ w: 300, h: 100 }, -500, -500, 1, { w: 260, h: 90 }],
    [{ w: 2900, h: 1900 }, 500, 500, 1, { w: 3000, h: 2000 }],
  ])('from %o by (%i, %i) at zoom %d', (start, dx, dy, zoom, size) => expect(resizedCardSize(start, dx, dy, zoom)).toEqual(size))

  it('stores the default size as nulls', () => {
    expect(cardSizePatch({ w: 260, h: 90 })).toEqual({ card_w: null, card_h: null })
    expect(cardSizePatch({ w: 300, h: 90 })).toEqual({ card_w: 300, card_h: null })
  })
})

describe('dragging', () => {
  const member = (id: number, x: number, y: number, w = 260, h = 90) => ({ id, origin: { x, y }, size: { w, h } })

  it('snaps the grabbed card to the 5 px grid', () => {
    const card = member(1, 100, 100)
    expect(dragPositions([card], card, { x: 123, y: 57.4 })).toEqual(new Map([[1, { x: 125, y: 55 }]]))
  })

  it('stops each card of a group at the left edge on its own', () => {
    const left = member(1, 20, 100)
    const right = member(2, 300, 100)
    const moved = dragPositions([left, right], right, { x: 200, y: 100 })
    expect(moved.get(1)).toEqual({ x: 0, y: 100 })
    expect(moved.get(2)).toEqual({ x: 200, y: 100 })
  })

  it.each([
    [{ x: 3, y: 0 }, false],
    [{ x: 4, y: 0 }, true],
    [{ x: 2, y: 2 }, false],
    [{ x: -3, y: -3 }, true],
  ])('a move of %o is a drag: %s', (delta, drag) => expect(beyondThreshold({ x: 50, y: 50 }, { x: 50 + delta.x, y: 50 + delta.y }, 3)).toBe(drag))
})

describe('editor frames', () => {
  it('keeps a frame inside the visible area with a margin, then inside the canvas', () => {
    const size = { w: 448, h: 504 }
    expect(clampEditorFrame({ x: 900, y: 500 }, size, view(0, 0), 1)).toEqual({ x: 1000 - 448 - 8, y: 600 - 504 - 8 })
    expect(clampEditorFrame({ x: 100, y: 100 }, size, view(200, 0), 2)).toEqual({ x: 104, y: 44 })
    expect(clampEditorFrame({ x: 2900, y: 1900 }, size, view(2800, 1800, 1000, 600), 1)).toEqual({ x: 2552, y: 1496 })
  })
})
