/// Calendar events by intent: create, change, move and delete with validated input, calendars
/// resolved by name, the calendar cache invalidated after every change.
import { describeEvent, normalizeEventTime, applyEventTimePatch, type EventTimeRange } from './eventTime'
import { canMoveGoogleEvent, ownsCalendar, shiftCalendarEvent } from './calendarModel'
import { invalidateCalendarCache } from './calendarCache'
import { getGoogleConnection } from './googleAuth'
import {
  createCalendarEvent,
  deleteCalendarEvent,
  getCalendarEvent,
  isRecurring,
  isWritableCalendar,
  listGoogleCalendars,
  updateCalendarEvent,
  type GoogleCalendar,
  type GoogleEvent,
} from './googleCalendarApi'
import { GoogleActionError, isGoneError, matchByName, toActionError, type NamedEntry } from './googleActionError'

export const PRIMARY: NamedEntry = { id: 'primary', title: '기본 캘린더' }

export type EventScope = 'instance' | 'series'

export interface EventActionResult {
  summary: string
  event: GoogleEvent
  calendar: NamedEntry
}

export async function listWritableCalendars(): Promise<GoogleCalendar[]> {
  return (await listGoogleCalendars()).filter(isWritableCalendar)
}

/// The writable calendar meant by a name or id; empty or "primary" is the primary one, without a request.
export async function resolveWritableCalendar(name = ''): Promise<NamedEntry> {
  if (!name.trim() || name.trim().toLowerCase() === 'primary') return PRIMARY
  const writable = await listWritableCalendars()
  const found = matchByName(writable, name)
  if (found) return found
  const titles = writable.map((calendar) => calendar.title || calendar.id)
  throw new GoogleActionError(
    `'${name}' 캘린더에는 일정을 쓸 수 없습니다.` + (titles.length ? ` 쓰기 가능한 캘린더: ${titles.join(', ')}` : ' 쓰기 가능한 캘린더가 없습니다.'),
  )
}

/// Ids of the calendars the user owns, "primary" among them when the primary one is; empty when not connected.
export async function listOwnedCalendarIds(): Promise<Set<string>> {
  const connection = await getGoogleConnection()
  if (!connection.connected) return new Set()
  const ids = new Set<string>()
  for (const calendar of await listGoogleCalendars()) {
    if (!ownsCalendar(calendar, connection.email)) continue
    ids.add(calendar.id)
    if (calendar.primary) ids.add('primary')
  }
  return ids
}

export async function loadEvent(eventId: string, calendarId = 'primary'): Promise<GoogleEvent> {
  let event: GoogleEvent | null
  try {
    event = await getCalendarEvent(eventId, calendarId)
  } catch (error) {
    throw toActionError(error, '일정 조회')
  }
  if (!event) throw new GoogleActionError('일정을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.')
  return event
}

/// The series' id for a change of the whole series of an instance, else the event's own id.
export function targetEventId(event: GoogleEvent, scope: EventScope): string {
  return scope === 'series' && event.recurringEventId ? event.recurringEventId : event.id
}

export interface NewEvent {
  title: string
  start: string
  end?: string
  timeZone?: string
  calendar?: string
  location?: string
  description?: string
}

export async function createEvent(input: NewEvent): Promise<EventActionResult> {
  const title = input.title.trim()
  if (!title) throw new GoogleActionError('일정 제목이 비어 있습니다.')
  const times = normalizeEventTime(input.start, input.end ?? '', input.timeZone ?? '')
  if (!times) {
    throw new GoogleActionError(`일정 시각을 해석하지 못했습니다 (${input.start}). 'YYYY-MM-DD' 또는 'YYYY-MM-DDTHH:MM' 형식이어야 합니다.`)
  }
  const calendar = await resolveWritableCalendar(input.calendar)
  try {
    const event = await createCalendarEvent({
      title,
      start: times.start,
      end: times.end,
      allDay: times.allDay,
      timeZone: times.timeZone,
      calendarId: calendar.id,
      location: input.location,
      description: input.description,
    })
    await invalidateCalendarCache()
    return { summary: describeEvent(event), event, calendar }
  } catch (error) {
    throw toActionError(error, '일정 생성')
  }
}

export interface EventChange {
  eventId: string
  calendarId?: string
  scope?: EventScope
  current?: GoogleEvent
  title?: string
  start?: string
  end?: string
  location?: string
  description?: string
}

export async function updateEvent(change: EventChange): Promise<EventActionResult> {
  const calendarId = change.calendarId || 'primary'
  const current = change.current ?? (await loadEvent(change.eventId, calendarId))
  const target = targetEventId(current, change.scope ?? 'instance')
  const base = target === current.id ? current : await loadEvent(target, calendarId)
  let times: EventTimeRange | null = null
  if (change.start?.trim() || change.end?.trim()) {
    times = applyEventTimePatch(base, { start: change.start, end: change.end })
    if (!times) throw new GoogleActionError(`일정 시각을 해석하지 못했습니다 (${change.start?.trim() ? change.start : change.end}).`)
  }
  try {
    const event = await updateCalendarEvent(
      target,
      {
        title: change.title,
        location: change.location,
        description: change.description,
        ...(times && {
          start: times.start,
          end: times.end,
          allDay: times.allDay,
          startTimeZone: times.timeZone,
          endTimeZone: times.timeZone,
        }),
      },
      calendarId,
    )
    await invalidateCalendarCache()
    return { summary: describeEvent(event), event, calendar: calendarId === 'primary' ? PRIMARY : { id: calendarId, title: calendarId } }
  } catch (error) {
    throw toActionError(error, '일정 수정')
  }
}

export async function deleteEvent(removal: { eventId: string; calendarId?: string; scope?: EventScope; current?: GoogleEvent }): Promise<{ summary: string }> {
  const calendarId = removal.calendarId || 'primary'
  const scope = removal.scope ?? 'instance'
  const current = removal.current ?? (await loadEvent(removal.eventId, calendarId))
  try {
    await deleteCalendarEvent(targetEventId(current, scope), calendarId)
  } catch (error) {
    if (!isGoneError(error)) throw toActionError(error, '일정 삭제')
  }
  await invalidateCalendarCache()
  return { summary: describeEvent(current) + (scope === 'series' && isRecurring(current) ? ' (반복 전체)' : '') }
}

export interface EventMove {
  eventId: string
  calendarId: string
  days: number
  expectedStart: string
  expectedEnd: string
}

/// Shifts an own event by whole days, refusing when it changed since the user saw it.
export async function moveCalendarEvent(move: EventMove): Promise<GoogleEvent> {
  if (move.days === 0) return loadEvent(move.eventId, move.calendarId)
  try {
    const [owned, event] = await Promise.all([listOwnedCalendarIds(), loadEvent(move.eventId, move.calendarId)])
    if (!canMoveGoogleEvent({ ...event, date: '', sourceId: '' }, owned.has(move.calendarId))) {
      throw new GoogleActionError('내가 소유한 캘린더의 본인 주최 일정만 이동할 수 있습니다.')
    }
    if (event.start !== move.expectedStart || event.end !== move.expectedEnd) {
      throw new GoogleActionError('일정의 날짜가 변경되었습니다. 새로 표시된 일정을 다시 이동해 주세요.')
    }
    const shifted = shiftCalendarEvent(event, move.days)
    const updated = await updateCalendarEvent(
      move.eventId,
      { start: shifted.start, end: shifted.end, allDay: shifted.allDay, startTimeZone: event.startTimeZone, endTimeZone: event.endTimeZone },
      move.calendarId,
    )
    await invalidateCalendarCache()
    return updated
  } catch (error) {
    throw toActionError(error, '일정 이동')
  }
}
