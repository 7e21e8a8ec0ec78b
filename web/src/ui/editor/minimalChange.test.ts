import { describe, expect, it } from 'vitest'
import { minimalChange } from './minimalChange'

describe('minimalChange', () => {
  it.each([
    ['same', 'same', null],
    ['hello', 'hello world', { from: 5, to: 5, insert: ' world' }],
    ['hello world', 'world', { from: 0, to: 6, insert: '' }],
    ['a cat sat', 'a dog sat', { from: 2, to: 5, insert: 'dog' }],
    // The suffix may not reach into the prefix: "aa" -> "aaa" inserts one "a" at the end.
    ['aa', 'aaa', { from: 2, to: 2, insert: 'a' }],
    ['abab', 'ab', { from: 2, to: 4, insert: '' }],
    ['', 'new', { from: 0, to: 0, insert: 'new' }],
  ])('%j -> %j', (current, next, change) => {
    const result = minimalChange(current, next)
    expect(result).toEqual(change)
    if (result) expect(current.slice(0, result.from) + result.insert + current.slice(result.to)).toBe(next)
  })
})
