import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { googleCalendar, type GoogleCalendarEvent, type GoogleCalendarService } from '../../data/ports/googleCalendar'
import { useTestKit } from '../../data/testing/testKit'
import {
  calendarCacheKey,
  getCachedEvents,
  invalidateCalendarCache,
  resetCalendarCacheForTests,
  setCachedEvents,
  cacheGeneration,
} from '../../integrations/google/calendarCache'
import { monthGrid } from '../../integrations/google/calendarModel'
import { loadGoogleEvents } from './googleEvents'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'

const GRID = monthGrid(2026, 3)
const WORK = { id: 'work', title: 'Work', color: '#123456' }
const HOME = { id: 'home', title: '', color: '#654321' }
const KEY = calendarCacheKey('me@x.com', GRID[0].date, ['work', 'home'])
const event = (id: string, start: string, end: string): GoogleCalendarEvent => ({
  id,
  title: `t-${id}`,
  start,
  end,
  allDay: true,
  organizerSelf: true,
  locked: false,
})

// A fake Google layer whose answers the test releases by hand.
function fakeGoogle() {
  const asked: string[] = []
  const answers: { id: string; resolve: (events: GoogleCalendarEvent[]) => void; reject: (error: Error) => void }[] = []
  const service: GoogleCalendarService = {
    ...googleCalendar.current,
    getGoogleConnection: async () => ({ connected: true, email: 'me@x.com' }),
    listOwnedCalendarIds: async () => new Set(['primary']),
    moveCalendarEvent: async () => undefined,
    listCalendarEvents: ({ calendarId }) => {
      asked.push(calendarId)
      return new Promise((resolve, reject) => answers.push({ id: calendarId, resolve, reject }))
    },
  }
  // The earliest request of that calendar.
  return { service, asked, answer: (id: string) => answers.find((entry) => entry.id === id)! }
}

useTestKit()
let google: ReturnType<typeof fakeGoogle>
let restore: () => void
beforeEach(() => {
  resetCalendarCacheForTests()
  google = fakeGoogle()
  restore = googleCalendar.provide(google.service)
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})
afterEach(() => {
  vi.restoreAllMocks()
  restore()
})

describe('loadGoogleEvents', () => {
  it('shares one request between callers, stores it, and then answers from the cache alone', async () => {
    const [first, second] = await Promise.all([loadGoogleEvents(GRID, [WORK, HOME], 'me@x.com'), loadGoogleEvents(GRID, [WORK, HOME], 'me@x.com')])
    expect(first.cached).toBeNull()
    expect(second.revalidate).toBe(first.revalidate)
    await vi.waitFor(() => expect(google.asked).toEqual(['work', 'home']), WAIT_LIMIT_MS)
    google.answer('work').resolve([event('a', '2026-03-03', '2026-03-05')])
    google.answer('home').resolve([event('b', '2026-03-10', '2026-03-11')])
    const entries = await first.revalidate!
    expect(entries.map((e) => `${e.date} ${e.sourceId} ${e.title} ${e.color}`)).toEqual([
      '2026-03-03 google:work t-a #123456',
      '2026-03-04 google:work t-a #123456',
      '2026-03-10 google:home t-b #654321',
    ])
    const again = await loadGoogleEvents(GRID, [WORK, HOME], 'me@x.com')
    expect(again).toEqual({ cached: entries, revalidate: null })
    expect(google.asked).toHaveLength(2)
  })

  it('lets a request begun before an invalidation finish without storing, and does not share it afterwards', async () => {
    const before = await loadGoogleEvents(GRID, [WORK], 'me@x.com')
    await vi.waitFor(() => expect(google.asked).toEqual(['work']), WAIT_LIMIT_MS)
    await invalidateCalendarCache()
    const after = await loadGoogleEvents(GRID, [WORK], 'me@x.com')
    expect(after.revalidate).not.toBe(before.revalidate)
    google.answer('work').resolve([event('old', '2026-03-03', '2026-03-04')])
    await before.revalidate
    expect(await getCachedEvents(calendarCacheKey('me@x.com', GRID[0].date, ['work']))).toBeNull()
  })

  it('fails as a whole, naming the failed calendars, and stores nothing when one calendar fails', async () => {
    const load = await loadGoogleEvents(GRID, [WORK, HOME], 'me@x.com')
    await vi.waitFor(() => expect(google.asked).toHaveLength(2), WAIT_LIMIT_MS)
    google.answer('work').resolve([event('a', '2026-03-03', '2026-03-04')])
    google.answer('home').reject(new Error('403'))
    await expect(load.revalidate).rejects.toThrow('캘린더 일정 조회 실패: home')
    expect(console.warn).toHaveBeenCalledWith("[캘린더] 'home' 일정 조회 실패:", expect.any(Error))
    expect(await getCachedEvents(KEY)).toBeNull()
  })

  it('revalidates fresh entries of the older form that lack organizerSelf, showing them meanwhile', async () => {
    const old = [{ date: '2026-03-02', title: 'old', sourceId: 'google:work' }]
    await setCachedEvents(KEY, old, cacheGeneration())
    const load = await loadGoogleEvents(GRID, [WORK, HOME], 'me@x.com')
    expect(load.cached).toEqual(old)
    expect(load.revalidate).not.toBeNull()
  })
})
