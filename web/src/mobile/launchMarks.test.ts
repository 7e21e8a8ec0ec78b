// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { isResumeLaunch, LAST_ALIVE_KEY, markAppAlive } from './launchMarks'

const NOW = Date.UTC(2026, 11, 16, 9, 0)
const MINUTE = 60_000

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('resumed launch', () => {
  it.each([
    ['29 minutes after the mark', String(NOW - 29 * MINUTE), true],
    ['31 minutes after the mark', String(NOW - 31 * MINUTE), false],
    ['no mark', null, false],
    ['a mark that is no number', 'yesterday', false],
    ['a zero mark', '0', false],
    ['an empty mark', '', false],
  ])('%s', (_, mark, resumed) => {
    if (mark !== null) localStorage.setItem(LAST_ALIVE_KEY, mark)
    expect(isResumeLaunch(NOW)).toBe(resumed)
  })

  it('takes a mark written by markAppAlive, and a storage that throws as a fresh launch', () => {
    markAppAlive(NOW - MINUTE)
    expect(isResumeLaunch(NOW)).toBe(true)
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError')
    })
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    expect(isResumeLaunch(NOW)).toBe(false)
    expect(() => markAppAlive(NOW)).not.toThrow()
  })
})
