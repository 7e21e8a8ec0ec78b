import { describe, expect, it } from 'vitest'
import { drawnArea, isDrawn } from './boardViewport'

const view = (scrollLeft: number, scrollTop: number, clientWidth = 1000, clientHeight = 600) => ({ scrollLeft, scrollTop, clientWidth, clientHeight })

describe('drawn area', () => {
  it.each([
    ['the view at the origin', view(0, 0), 1, { x: -400, y: -400, w: 2000, h: 1600 }],
    ['a scrolled view, snapped outwards', view(450, 130), 1, { x: 0, y: -400, w: 2000, h: 1600 }],
    ['a zoomed-out view, in canvas units', view(0, 0), 0.5, { x: -400, y: -400, w: 2800, h: 2000 }],
  ])('covers %s with its margin', (_case, at, zoom, area) => expect(drawnArea(at, zoom)).toEqual(area))

  it('draws everything while the view has no size', () => {
    expect(drawnArea(view(0, 0, 0, 0), 1)).toBeNull()
    expect(isDrawn({ x: 9000, y: 9000, w: 10, h: 10 }, null)).toBe(true)
  })

  it.each([
    [{ x: 1590, y: 0, w: 260, h: 90 }, true],
    [{ x: 1600, y: 0, w: 260, h: 90 }, false],
    [{ x: -660, y: -490, w: 260, h: 90 }, false],
  ])('a card at %o is drawn: %s', (rect, drawn) => expect(isDrawn(rect, drawnArea(view(0, 0), 1))).toBe(drawn))
})
