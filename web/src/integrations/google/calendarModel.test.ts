import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../../data/testing/testKit'
import { cacheGeneration, getCachedEvents, invalidateCalendarCache, resetCalendarCacheForTests, setCachedEvents } from './calendarCache'
import {
  addMonths,
  calendarItemKey,
  dateOrdinal,
  monthGrid,
  PRIMARY_FALLBACK,
  calendarSelectionFor,
  serializeGoogleCalendarPrefs,
  shiftCalendarEvent,
  toCalendarEvents,
} from './calendarModel'

describe('month grid', () => {
  it.each([
    [2025, 6, '2025-06-01'], // the 1st is a Sunday
    [2025, 3, '2025-02-23'], // the 1st is a Saturday
  ])('%i-%i starts on the Sunday on or before the 1st', (year, month, first) => {
    const grid = monthGrid(year, month)
    expect(grid).toHaveLength(42)
    expect(grid[0]).toMatchObject({ date: first, weekday: 0 })
    expect(grid.filter((cell) => cell.inMonth)[0].day).toBe(1)
  })

  it('steps months across years', () => {
    expect(addMonths(2025, 1, -1)).toEqual({ year: 2024, month: 12 })
    expect(addMonths(2025, 12, 13)).toEqual({ year: 2027, month: 1 })
  })
})

describe('toCalendarEvents', () => {
  const days = (events: Parameters<typeof toCalendarEvents>[0], start = '2025-01-01', end = '2026-01-01') =>
    toCalendarEvents(events, 'google:cal', '#fff', start, end).map((item) => item.date)
  const local = (y: number, m: number, d: number, h = 0) => new Date(y, m - 1, d, h).toISOString()

  it.each<[string, Parameters<typeof toCalendarEvents>[0], string[]]>([
    ['all-day with exclusive end', [{ start: '2025-03-03', end: '2025-03-05', allDay: true }], ['2025-03-03', '2025-03-04']],
    ['timed over midnight', [{ start: local(2025, 3, 3, 23), end: local(2025, 3, 4, 1) }], ['2025-03-03', '2025-03-04']],
    ['timed ending at midnight', [{ start: local(2025, 3, 3, 22), end: local(2025, 3, 4, 0) }], ['2025-03-03']],
    ['end before start', [{ start: '2025-03-03', end: '2025-03-01', allDay: true }], ['2025-03-03']],
    ['no start', [{ start: '', allDay: true }], []],
  ])('%s', (_name, events, expected) => {
    expect(days(events)).toEqual(expected)
  })

  it('clips to the grid and emits at most 62 days', () => {
    const long = [{ start: '2025-01-01', end: '2025-12-31', allDay: true }]
    expect(days(long)).toHaveLength(62)
    expect(days(long, '2025-03-01', '2025-03-03')).toEqual(['2025-03-01', '2025-03-02'])
  })

  it('keys a Google item without a calendar id under "primary"', () => {
    expect(calendarItemKey({ date: 'd', title: 't', sourceId: 'google:x', eventId: 'e' })).toBe('primary:e')
    expect(calendarItemKey({ date: 'd', title: 't', sourceId: 'holiday:kr' })).toBe('holiday:kr')
  })
})

describe('moves', () => {
  it('checks real dates', () => {
    expect(dateOrdinal('2024-02-29')).toBe(19782)
    expect(() => dateOrdinal('2025-02-29')).toThrow('날짜가 올바르지 않습니다.')
    expect(() => shiftCalendarEvent({ start: '2025-03-01', end: '2025-03-02', allDay: true }, 1.5)).toThrow('이동할 날짜가 올바르지 않습니다.')
    expect(() => shiftCalendarEvent({ start: '2025-03-02', end: '2025-03-02', allDay: true }, 1)).toThrow('일정 기간이 올바르지 않습니다.')
  })

  it('keeps the local start time and the duration across a daylight-saving change', () => {
    const start = new Date(2025, 2, 8, 9, 0) // the day before the change in zones that have one
    const end = new Date(2025, 2, 8, 10, 30)
    const moved = shiftCalendarEvent({ start: start.toISOString(), end: end.toISOString(), allDay: false }, 1)
    const newStart = new Date(moved.start)
    expect([newStart.getDate(), newStart.getHours(), newStart.getMinutes()]).toEqual([9, 9, 0])
    expect(new Date(moved.end).getTime() - newStart.getTime()).toBe(90 * 60_000)
  })
})

describe('calendar selection', () => {
  it('belongs to one account', () => {
    const stored = serializeGoogleCalendarPrefs('a@x.com', [{ id: 'c1', title: 'Work', color: '#123' }])
    expect(calendarSelectionFor('a@x.com', stored)).toEqual([{ id: 'c1', title: 'Work', color: '#123' }])
    expect(calendarSelectionFor('b@x.com', stored)).toEqual([PRIMARY_FALLBACK])
    expect(calendarSelectionFor('a@x.com', serializeGoogleCalendarPrefs('a@x.com', []))).toEqual([])
    expect(calendarSelectionFor(null, stored)).toEqual([])
  })
})

describe('event cache', () => {
  const kit = useTestKit()
  beforeEach(() => {
    resetCalendarCacheForTests()
  })
  afterEach(() => {
    vi.useRealTimers()
  })
  const item = (title: string) => [{ date: '2025-03-01', title, sourceId: 'google:c' }]

  it('reads a stored fetch as fresh for 300 s and evicts the oldest entry', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2025, 2, 9, 1, 30)) // within a daylight-saving night in zones that have one
    const fetched = Date.now()
    await setCachedEvents('first', item('a'), cacheGeneration())
    resetCalendarCacheForTests()
    expect((await getCachedEvents('first', fetched + 299_999))?.fresh).toBe(true)
    expect((await getCachedEvents('first', fetched + 300_000))?.fresh).toBe(false)
    for (let i = 0; i < 24; i++) {
      vi.setSystemTime(fetched + (i + 1) * 1000)
      await setCachedEvents(`later${i}`, item('b'), cacheGeneration())
    }
    kit.sql.database().prepare("UPDATE google_event_cache SET payload = '[]'").run()
    // The oldest left memory and the table; the newer ones still answer from memory.
    expect(await getCachedEvents('first')).toBeNull()
    expect((await getCachedEvents('later0'))?.items).toHaveLength(1)
  })

  it('keeps 24 entries in memory and the 24 newest rows, read back after a restart', async () => {
    for (let i = 0; i < 25; i++) await setCachedEvents(`key${i}`, item(`t${i}`), cacheGeneration())
    const rows = kit.sql.database().prepare('SELECT cache_key FROM google_event_cache').all() as { cache_key: string }[]
    expect(rows).toHaveLength(24)
    resetCalendarCacheForTests()
    expect((await getCachedEvents('key24'))?.items[0].title).toBe('t24')
    expect(await getCachedEvents('missing')).toBeNull()
  })

  it('drops a fetch begun before an invalidation', async () => {
    const before = cacheGeneration()
    await invalidateCalendarCache()
    await setCachedEvents('k', item('stale'), before)
    expect(await getCachedEvents('k')).toBeNull()
  })

  it('treats a broken payload as a miss and keys with hostile text as data', async () => {
    const hostile = "x@y.com'); DROP TABLE google_event_cache; --|2025-03-01|c"
    await setCachedEvents(hostile, item('ok'), cacheGeneration())
    resetCalendarCacheForTests()
    expect((await getCachedEvents(hostile))?.items).toHaveLength(1)
    kit.sql.database().prepare("INSERT INTO google_event_cache VALUES ('bad', 'not json', '2025-01-01T00:00:00.000000')").run()
    expect(await getCachedEvents('bad')).toBeNull()
  })
})
