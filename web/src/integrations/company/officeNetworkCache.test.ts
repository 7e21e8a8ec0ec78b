import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { appFetch } from '../../host/appFetch'
import { CACHE_MS, FETCH_MS, FORCE_MIN_MS, refreshOfficeNetwork, resetOfficeNetworkForTests, subscribeOfficeNetwork } from './officeNetwork'

vi.mock('../../host/appFetch', () => ({ appFetch: vi.fn() }))

const fetchMock = vi.mocked(appFetch)
/// What every echo service does in a test: answer this address, or never answer until aborted.
let answer: string | 'hang' = '203.0.113.25'

beforeEach(() => {
  vi.useFakeTimers()
  resetOfficeNetworkForTests()
  answer = '203.0.113.25'
  fetchMock.mockReset()
  fetchMock.mockImplementation((_url, options) => {
    if (answer !== 'hang') return Promise.resolve(new Response(answer, { status: 200 }))
    return new Promise((_, reject) => options?.signal?.addEventListener('abort', () => reject(new Error('aborted'))))
  })
})
afterEach(() => vi.useRealTimers())

/// Network checks made so far: each asks the three services.
const checks = () => fetchMock.mock.calls.length / 3

describe('refreshOfficeNetwork', () => {
  it.each([
    [10_000, 1],
    [20_000, 2],
  ])('two forced refreshes %i ms apart make %i checks', async (gap, expected) => {
    await expect(refreshOfficeNetwork(true)).resolves.toBe(true)
    await vi.advanceTimersByTimeAsync(gap)
    await refreshOfficeNetwork(true)
    expect(checks()).toBe(expected)
  })

  it('reuses a result for two minutes without force, and shares a check in progress', async () => {
    await Promise.all([refreshOfficeNetwork(), refreshOfficeNetwork(), refreshOfficeNetwork(true)])
    await vi.advanceTimersByTimeAsync(CACHE_MS - 1)
    await refreshOfficeNetwork()
    expect(checks()).toBe(1)
    await vi.advanceTimersByTimeAsync(1)
    await refreshOfficeNetwork()
    expect(checks()).toBe(2)
  })

  it('counts services that never answer as outside, after the time limit, and caches that', async () => {
    answer = 'hang'
    const heard: boolean[] = []
    subscribeOfficeNetwork((ok) => heard.push(ok))
    await vi.advanceTimersByTimeAsync(FETCH_MS - 1)
    expect(heard).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(heard).toEqual([false])
    await expect(refreshOfficeNetwork()).resolves.toBe(false)
    expect(checks()).toBe(1)
  })
})

describe('subscribeOfficeNetwork', () => {
  it('hands a stale result to a new subscriber at once without a new check, and every later result to all', async () => {
    await refreshOfficeNetwork()
    await vi.advanceTimersByTimeAsync(CACHE_MS * 2)
    const heard: boolean[] = []
    const stop = subscribeOfficeNetwork((ok) => heard.push(ok))
    expect([heard, checks()]).toEqual([[true], 1])

    answer = '198.18.0.9'
    await refreshOfficeNetwork(true)
    stop()
    await vi.advanceTimersByTimeAsync(FORCE_MIN_MS)
    await refreshOfficeNetwork(true)
    expect([heard, checks()]).toEqual([[true, false], 3])
  })
})
