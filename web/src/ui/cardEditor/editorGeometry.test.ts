import { describe, expect, it } from 'vitest'
import { movedFrame, resizedFrame } from './editorGeometry'

describe('editor frame', () => {
  const frame = { x: 100, y: 100, w: 448, h: 504 }
  it.each([
    ['snaps to the 5 px grid', 12, 3, 1, { x: 110, y: 105 }],
    ['moves in canvas units at a zoom', 20, 20, 2, { x: 110, y: 110 }],
    ['stops at the left and top edges', -500, -500, 1, { x: 0, y: 0 }],
    ['keeps the frame on the canvas at the far edges', 5000, 5000, 1, { x: 3000 - 448, y: 2000 - 504 }],
    ['counts the frame in canvas units at a zoom', 20000, 20000, 2, { x: 3000 - 224, y: 2000 - 252 }],
  ])('a move %s', (_case, dx, dy, zoom, expected) => expect(movedFrame(frame, dx, dy, zoom)).toEqual(expected))

  it.each([
    [30.4, 40.6, { w: 478, h: 545 }],
    [-100, -100, { w: 448, h: 504 }],
  ])('a resize by (%d, %d) keeps to whole pixels and the minimum', (dx, dy, expected) =>
    expect(resizedFrame(frame, dx, dy)).toEqual(expected))
})
