import { describe, expect, it } from 'vitest'
import { compareNatural } from './naturalOrder'

describe('natural name order', () => {
  it('sorts numbers inside names by value', () => {
    const names = ['Folder 92', 'Folder 107', 'Folder 90', 'Folder 9', '메모 23', '메모 4', '메모 7', '메모', 'a10b2', 'a10b10', 'a9b99']
    expect([...names].sort(compareNatural)).toEqual(['Folder 9', 'Folder 90', 'Folder 92', 'Folder 107', 'a9b99', 'a10b2', 'a10b10', '메모', '메모 4', '메모 7', '메모 23'])
  })

  it.each([
    ['2', '10', -1],
    ['007', '7', 1],
    ['x1y', 'x01y', -1],
    ['12345678901234567890', '12345678901234567891', -1],
    ['abc', 'abc', 0],
    ['ab', 'abc', -1],
  ])('%s against %s', (a, b, sign) => {
    expect(Math.sign(compareNatural(a, b))).toBe(sign)
    expect(Math.sign(compareNatural(b, a))).toBe(sign === 0 ? 0 : -sign)
  })
})
