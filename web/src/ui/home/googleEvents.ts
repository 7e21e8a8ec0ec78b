/// Google events of the selected calendars for one month grid, over the event cache: cached entries
/// at once, a shared revalidating request when they are stale.
import { googleCalendar } from '../../data/ports/googleCalendar'
import { cacheGeneration, calendarCacheKey, getCachedEvents, setCachedEvents } from '../../integrations/google/calendarCache'
import {
  gridDateRange,
  gridTimeRange,
  toCalendarEvents,
  type CalendarChoice,
  type CalendarEvent,
  type MonthGridCell,
} from '../../integrations/google/calendarModel'

/// Time allowed for one calendar's events.
export const FETCH_TIMEOUT_MS = 20_000

export interface GoogleEventsLoad {
  cached: CalendarEvent[] | null
  revalidate: Promise<CalendarEvent[]> | null
}

// Keyed by cache generation and cache key, so a request begun before an invalidation is not shared after it.
const running = new Map<string, Promise<CalendarEvent[]>>()

function withTimeout<T>(promise: Promise<T>, ms: number, message: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(message)), ms)
    promise.then(
      (value) => {
        clearTimeout(timer)
        resolve(value)
      },
      (error: unknown) => {
        clearTimeout(timer)
        reject(error)
      },
    )
  })
}

async function fetchEvents(grid: MonthGridCell[], calendars: CalendarChoice[]): Promise<CalendarEvent[]> {
  const { timeMin, timeMax } = gridTimeRange(grid)
  const { gridStart, gridEndExcl } = gridDateRange(grid)
  const answers = await Promise.allSettled(
    calendars.map((calendar) =>
      withTimeout(
        googleCalendar.current.listCalendarEvents({ timeMin, timeMax, calendarId: calendar.id }),
        FETCH_TIMEOUT_MS,
        `'${calendar.title || calendar.id}' 응답 없음 (20초 초과)`,
      ),
    ),
  )
  const failed: string[] = []
  const entries: CalendarEvent[] = []
  answers.forEach((answer, index) => {
    const calendar = calendars[index]
    const name = calendar.title || calendar.id
    if (answer.status === 'rejected') {
      console.warn(`[캘린더] '${name}' 일정 조회 실패:`, answer.reason)
      failed.push(name)
      return
    }
    const events = answer.value.map((event) => ({ ...event, summary: event.title }))
    entries.push(...toCalendarEvents(events, `google:${calendar.id}`, calendar.color, gridStart, gridEndExcl, calendar.id))
  })
  if (failed.length > 0) throw new Error(`캘린더 일정 조회 실패: ${failed.join(', ')}`)
  return entries
}

/// Cached entries for the grid and, unless they are fresh and of the current form, the request
/// that brings new ones (shared by every caller of the same grid and cache generation).
export async function loadGoogleEvents(grid: MonthGridCell[], calendars: CalendarChoice[], email: string): Promise<GoogleEventsLoad> {
  const key = calendarCacheKey(email, grid[0].date, calendars.map((calendar) => calendar.id))
  const cached = await getCachedEvents(key)
  if (cached?.fresh && cached.items.every((item) => typeof item.organizerSelf === 'boolean')) {
    return { cached: cached.items, revalidate: null }
  }
  const generation = cacheGeneration()
  const runKey = `${generation}:${key}`
  let request = running.get(runKey)
  if (!request) {
    request = fetchEvents(grid, calendars)
      .then(async (entries) => {
        await setCachedEvents(key, entries, generation)
        return entries
      })
      .finally(() => running.delete(runKey))
    running.set(runKey, request)
  }
  return { cached: cached?.items ?? null, revalidate: request }
}
