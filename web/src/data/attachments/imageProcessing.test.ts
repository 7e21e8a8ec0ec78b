import { describe, expect, it } from 'vitest'
import { MAX_DISPLAY_WIDTH, scaledSize } from './imageProcessing'

describe('scaledSize', () => {
  it.each([
    [2000, 1000, { width: 1280, height: 640 }],
    [1281, 999, { width: 1280, height: 998 }],
    [3000, 1, { width: 1280, height: 1 }],
    [1280, 5000, null],
    [10, 10, null],
  ])('%i × %i', (width, height, expected) => expect(scaledSize(width, height, MAX_DISPLAY_WIDTH)).toEqual(expected))
})
