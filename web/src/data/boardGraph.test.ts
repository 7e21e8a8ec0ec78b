import { describe, expect, it } from 'vitest'
import { descendantIds } from './boardGraph'

const edges = (...pairs: [number, number][]) => pairs.map(([from_item_id, to_item_id]) => ({ from_item_id, to_item_id }))

describe('descendants along dependency edges', () => {
  it.each([
    ['a chain', edges([1, 2], [2, 3]), 1, [2, 3]],
    ['against the edge direction nothing', edges([2, 1]), 1, []],
    ['a cycle back to the start, without the start', edges([1, 2], [2, 1]), 1, [2]],
    ['a diamond, each once', edges([1, 2], [1, 3], [2, 4], [3, 4]), 1, [2, 3, 4]],
  ])('%s', (_name, deps, start, expected) => expect(descendantIds(start, deps)).toEqual(expected))
})
