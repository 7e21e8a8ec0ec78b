import { describe, expect, it } from 'vitest'
import { packCards } from './packCards'

const OPTIONS = { flex: 5, minW: 260, minH: 90 }
const cards = (...sizes: [number, number][]) => sizes.map(([w, h], i) => ({ id: i + 1, w, h }))
const text = (placed: Map<number, { x: number; y: number; w: number; h: number }>) =>
  [...placed].map(([id, r]) => `${id}@${r.x},${r.y} ${r.w}x${r.h}`).join(' ')

describe('packCards', () => {
  it.each([
    [545, '1@0,0 260x90 2@270,0 265x90'],
    [535, '1@0,0 260x90 2@270,0 260x90'],
    [525, '1@0,0 260x90 2@0,100 260x90'],
  ])('two default cards in a strip of %i', (width, expected) => {
    expect(text(packCards(cards([260, 90], [260, 90]), width, 10, OPTIONS))).toBe(expected)
  })

  it('clamps a card wider than the strip to its width', () => {
    expect(text(packCards(cards([800, 90]), 500, 10, OPTIONS))).toBe('1@0,0 500x90')
  })

  it('stacks cards beside a tall card before starting a row below it', () => {
    const placed = packCards(cards([260, 200], [260, 90], [260, 90], [260, 90]), 540, 10, OPTIONS)
    expect(text(placed)).toBe('1@0,0 260x200 2@270,0 260x90 3@270,100 260x90 4@270,200 260x90')
  })

  it('shrinks a card by at most the flex to fit a free slot', () => {
    // The second card is 5 px wider than the room beside the first: it shrinks into it.
    expect(text(packCards(cards([260, 90], [265, 90]), 535, 10, OPTIONS))).toBe('1@0,0 260x90 2@270,0 265x90')
    expect(text(packCards(cards([260, 90], [280, 90]), 535, 10, OPTIONS))).toBe('1@0,0 260x90 2@0,100 280x90')
  })
})
