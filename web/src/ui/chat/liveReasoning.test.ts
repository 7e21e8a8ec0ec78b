import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createLiveReasoning } from './liveReasoning'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('live reasoning', () => {
  it('shows nothing for the first frame, the whole buffer from the second, and hides it on clear', () => {
    const shown: string[] = []
    const live = createLiveReasoning((text) => shown.push(text))
    live.push('먼저 ')
    live.push('살펴보면')
    vi.advanceTimersToNextTimer()
    expect(shown).toEqual([])
    live.push(' 다음')
    vi.advanceTimersToNextTimer()
    expect(shown).toEqual(['먼저 살펴보면 다음'])
    live.clear()
    live.push('새로')
    vi.advanceTimersToNextTimer()
    expect(shown).toEqual(['먼저 살펴보면 다음', ''])
  })

  it('drops a pending frame when cleared, so old reasoning never shows after the answer began', () => {
    const shown: string[] = []
    const live = createLiveReasoning((text) => shown.push(text))
    live.push('a')
    vi.advanceTimersToNextTimer()
    live.push('b')
    live.clear()
    vi.runAllTimers()
    expect(shown).toEqual([''])
  })
})
