/// The month grid of the home calendar, its items, the move rules and the calendar selection.
import { addDays, calendarDayDelta, DAY_MS } from '../../data/calendarDays'
import { formatDateIso } from '../../data/localTime'
import { jsonRecord } from '../../data/settings/jsonSetting'

export { calendarDayDelta, dateOrdinal, DAY_MS } from '../../data/calendarDays'
export { isTodoCalendarSource, TODO_CALENDAR_PREFIX } from '../../data/todos/todoCalendarSource'
export { DAY_LABEL } from './eventTime'

export const HOLIDAY_SOURCE = 'holiday:kr'
export const MAX_SPAN_DAYS = 62
export const FRESH_MS_WITH_DATA = 30 * DAY_MS
export const FRESH_MS_EMPTY = DAY_MS

export interface CalendarEvent {
  date: string
  title: string
  sourceId: string
  color?: string
  eventId?: string
  organizerSelf?: boolean
  locked?: boolean
  calendarId?: string
  allDay?: boolean
  start?: string
  end?: string
  recurringEventId?: string
}

export interface MonthGridCell {
  date: string
  day: number
  weekday: number
  inMonth: boolean
}

export interface CalendarChoice {
  id: string
  title: string
  color: string
}

export const PRIMARY_FALLBACK: CalendarChoice = { id: 'primary', title: '기본 캘린더', color: '#4285f4' }

/// The fields of a Google event this model reads.
export interface GoogleEventLike {
  id?: string
  summary?: string
  start?: string
  end?: string
  allDay?: boolean
  organizerSelf?: boolean
  locked?: boolean
  recurringEventId?: string
}

export interface GoogleCalendarLike {
  id: string
  primary?: boolean
  accessRole?: string
  dataOwner?: string
}

export function todayIso(now: Date = new Date()): string {
  return formatDateIso(now)
}

/// 42 cells from the Sunday on or before the 1st.
export function monthGrid(year: number, month: number): MonthGridCell[] {
  const first = new Date(year, month - 1, 1)
  const weekday = first.getDay()
  return Array.from({ length: 42 }, (_, index) => {
    const at = new Date(year, month - 1, 1 - weekday + index)
    return {
      date: formatDateIso(at),
      day: at.getDate(),
      weekday: at.getDay(),
      inMonth: at.getFullYear() === year && at.getMonth() === month - 1,
    }
  })
}

export function addMonths(year: number, month: number, n: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + n
  return { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 }
}

export function gridYears(cells: MonthGridCell[]): number[] {
  return [...new Set(cells.map((cell) => Number(cell.date.slice(0, 4))))].sort((a, b) => a - b)
}

/// The local midnight of a text beginning with YYYY-MM-DD, or null.
export function parseYmd(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text)
  if (!match) return null
  const at = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]))
  return Number.isNaN(at.getTime()) ? null : at
}

export function addDaysYmd(text: string, n: number): string {
  return addDays(text.slice(0, 10), n)
}

export function gridDateRange(cells: MonthGridCell[]): { gridStart: string; gridEndExcl: string } {
  return { gridStart: cells[0].date, gridEndExcl: addDays(cells[cells.length - 1].date, 1) }
}

export function gridTimeRange(cells: MonthGridCell[]): { timeMin: string; timeMax: string } {
  const { gridStart, gridEndExcl } = gridDateRange(cells)
  return { timeMin: parseYmd(gridStart)!.toISOString(), timeMax: parseYmd(gridEndExcl)!.toISOString() }
}

export function isHolidayCacheFresh(fetchedAt: string, count: number, now: number = Date.now()): boolean {
  const at = Date.parse(fetchedAt)
  if (Number.isNaN(at)) return false
  return now - at < (count > 0 ? FRESH_MS_WITH_DATA : FRESH_MS_EMPTY)
}

/// The calendars chosen for this account, or null when the setting belongs to no choice of it.
export function parseGoogleCalendarPrefs(text: string, email: string): CalendarChoice[] | null {
  const data = jsonRecord(text)
  if (!data) return null
  const { email: owner, calendars } = data
  if (typeof owner !== 'string' || owner !== email || !Array.isArray(calendars)) return null
  return calendars.flatMap((entry) => {
    if (entry === null || typeof entry !== 'object') return []
    const { id, title, color } = entry as Record<string, unknown>
    if (typeof id !== 'string' || !id) return []
    return [{ id, title: typeof title === 'string' ? title : '', color: typeof color === 'string' ? color : '' }]
  })
}

export function serializeGoogleCalendarPrefs(email: string, calendars: CalendarChoice[]): string {
  return JSON.stringify({ email, calendars: calendars.map(({ id, title, color }) => ({ id, title, color })) })
}

/// The calendars to show: none without Google, the primary one when the setting is unusable.
export function calendarSelectionFor(connectedEmail: string | null, setting: string): CalendarChoice[] {
  if (connectedEmail === null) return []
  return parseGoogleCalendarPrefs(setting, connectedEmail) ?? [PRIMARY_FALLBACK]
}

function endDayOfTimed(end: string | undefined, firstDay: string): string {
  const at = end ? new Date(end) : null
  if (!at || Number.isNaN(at.getTime())) return addDays(firstDay, 1)
  const midnight = at.getHours() === 0 && at.getMinutes() === 0 && at.getSeconds() === 0 && at.getMilliseconds() === 0
  return midnight ? formatDateIso(at) : addDays(formatDateIso(at), 1)
}

/// The local days an event covers, the end exclusive and at least one day after the first; null
/// without a start or with a timed start that does not parse. A timed end at local midnight covers
/// no part of its day.
export function eventDaySpan(event: { start?: string; end?: string; allDay?: boolean }): { first: string; endExcl: string } | null {
  if (!event.start) return null
  let first: string
  let endExcl: string
  if (event.allDay) {
    first = event.start.slice(0, 10)
    endExcl = event.end ? event.end.slice(0, 10) : addDays(first, 1)
  } else {
    const at = new Date(event.start)
    if (Number.isNaN(at.getTime())) return null
    first = formatDateIso(at)
    endExcl = endDayOfTimed(event.end, first)
  }
  return { first, endExcl: endExcl <= first ? addDays(first, 1) : endExcl }
}

/// One item per covered day inside the grid, at most 62 per event.
export function toCalendarEvents(
  events: GoogleEventLike[],
  sourceId: string,
  color: string,
  gridStart: string,
  gridEndExcl: string,
  calendarId: string = sourceId.startsWith('google:') ? sourceId.slice('google:'.length) : '',
): CalendarEvent[] {
  const items: CalendarEvent[] = []
  for (const event of events) {
    const span = eventDaySpan(event)
    if (!span) continue
    const to = span.endExcl < gridEndExcl ? span.endExcl : gridEndExcl
    let day = span.first > gridStart ? span.first : gridStart
    for (let count = 0; day < to && count < MAX_SPAN_DAYS; count++, day = addDays(day, 1)) {
      const item: CalendarEvent = {
        date: day,
        title: event.summary ?? '',
        sourceId,
        color,
        eventId: event.id ?? '',
        organizerSelf: event.organizerSelf === true,
        locked: event.locked === true,
        calendarId,
        allDay: event.allDay === true,
        start: event.start,
        end: event.end ?? '',
      }
      if (event.recurringEventId) item.recurringEventId = event.recurringEventId
      items.push(item)
    }
  }
  return items
}

export function ownsCalendar(calendar: GoogleCalendarLike, email: string): boolean {
  if (calendar.accessRole !== 'owner' && calendar.accessRole !== 'writer') return false
  if (calendar.primary) return true
  const owner = (calendar.dataOwner ?? '').trim().toLowerCase()
  return email.trim() !== '' && owner === email.trim().toLowerCase()
}

export function canMoveGoogleEvent(item: CalendarEvent, writable: boolean): boolean {
  return writable && item.organizerSelf === true && item.locked !== true
}

/// The event moved by whole days; a timed start keeps its local wall-clock time across daylight saving.
export function shiftCalendarEvent(
  event: { start: string; end: string; allDay: boolean },
  days: number,
): { start: string; end: string; allDay: boolean } {
  if (!Number.isInteger(days)) throw new Error('이동할 날짜가 올바르지 않습니다.')
  if (event.allDay) {
    if (!(calendarDayDelta(event.start.slice(0, 10), event.end.slice(0, 10)) > 0)) throw new Error('일정 기간이 올바르지 않습니다.')
    return { start: addDays(event.start.slice(0, 10), days), end: addDays(event.end.slice(0, 10), days), allDay: true }
  }
  const start = new Date(event.start)
  const duration = new Date(event.end).getTime() - start.getTime()
  if (!Number.isFinite(duration) || !(duration > 0)) throw new Error('일정 기간이 올바르지 않습니다.')
  start.setDate(start.getDate() + days)
  return { start: start.toISOString(), end: new Date(start.getTime() + duration).toISOString(), allDay: false }
}

export function calendarItemKey(item: CalendarEvent): string {
  if (item.sourceId.startsWith('google:')) return `${item.calendarId || 'primary'}:${item.eventId ?? ''}`
  return item.sourceId
}
