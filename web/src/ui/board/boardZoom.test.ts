// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest'
import { anchoredScroll, normalizeZoom, readStoredZoom } from './boardZoom'

describe('zoom', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    [null, 1],
    ['2', 1.5],
    ['0.1', 0.5],
    ['1.24', 1.2],
    ['abc', 1],
    ['', 1],
  ])('stored %s opens at %d', (stored, zoom) => {
    if (stored !== null) localStorage.setItem('task_board_zoom', stored)
    expect(readStoredZoom()).toBe(zoom)
  })

  it('rounds requests to one decimal inside the range', () => {
    expect([1.5 + 0.1, 0.5 - 0.1, 0.7 + 0.1, 1.1000000001].map(normalizeZoom)).toEqual([1.5, 0.5, 0.8, 1.1])
  })

  it('keeps the anchor point over the same canvas point', () => {
    const scroll = { x: 300, y: 120 }
    const anchor = { x: 250, y: 80 }
    const next = anchoredScroll(scroll, anchor, 1, 1.5)
    // The canvas point under the anchor before and after.
    expect((scroll.x + anchor.x) / 1).toBeCloseTo((next.x + anchor.x) / 1.5)
    expect((scroll.y + anchor.y) / 1).toBeCloseTo((next.y + anchor.y) / 1.5)
    expect(next).toEqual({ x: 575, y: 220 })
  })
})
