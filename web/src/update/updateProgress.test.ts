import { describe, expect, it } from 'vitest'
import { downloadPercent, formatMb } from './updateProgress'

describe('formatMb', () => {
  it.each<[number | null | undefined, string | null]>([
    [1_572_864, '1.5 MB'],
    [1_048_576, '1.0 MB'],
    [4_194_304, '4.0 MB'],
    [1, '0.0 MB'],
    [1_310_720, '1.3 MB'],
    [1_073_741_824, '1024.0 MB'],
    [0, null],
    [-5, null],
    [null, null],
    [undefined, null],
    [Number.NaN, null],
  ])('%s bytes read %s', (bytes, text) => expect(formatMb(bytes)).toBe(text))
})

describe('downloadPercent', () => {
  it.each<[string, { downloaded: number; total: number | null } | null, number | null]>([
    ['a quarter', { downloaded: 1_048_576, total: 4_194_304 }, 25],
    ['a half rounded up', { downloaded: 1, total: 200 }, 1],
    ['just under a half rounded down', { downloaded: 2, total: 999 }, 0],
    ['the whole', { downloaded: 10, total: 10 }, 100],
    ['more than announced', { downloaded: 15, total: 10 }, 100],
    ['an unknown size', { downloaded: 500, total: null }, null],
    ['a zero size', { downloaded: 500, total: 0 }, null],
    ['no progress yet', null, null],
  ])('%s', (_, progress, percent) => expect(downloadPercent(progress)).toBe(percent))
})
