/// Google Calendar v3: events and the calendar list as the application's plain records.
import type { GoogleCalendarEvent } from '../../data/ports/googleCalendar'
import { CALENDAR_BASE } from './googleConfig'
import { googleApi, pathId, queryOf } from './googleApi'

export interface GoogleEvent extends GoogleCalendarEvent {
  startTimeZone?: string
  endTimeZone?: string
  location: string
  description: string
  htmlLink: string
  status: string
  recurringEventId: string
  recurrence: string[]
  originalStart: string
}

export interface GoogleCalendar {
  id: string
  title: string
  primary: boolean
  color: string
  accessRole: string
  dataOwner?: string
}

interface EventTime {
  date?: string
  dateTime?: string
  timeZone?: string
}

interface EventResource {
  id?: string
  status?: string
  summary?: string
  start?: EventTime
  end?: EventTime
  organizer?: { self?: unknown }
  locked?: unknown
  location?: string
  description?: string
  htmlLink?: string
  recurringEventId?: string
  recurrence?: string[]
  originalStartTime?: EventTime
}

export function isRecurring(event: GoogleEvent): boolean {
  return event.recurringEventId !== '' || event.recurrence.length > 0
}

export function isWritableCalendar(calendar: GoogleCalendar): boolean {
  return calendar.accessRole === 'owner' || calendar.accessRole === 'writer'
}

/// The record of an event resource; null without an id or for a cancelled one.
export function normalizeCalendarEvent(resource: EventResource): GoogleEvent | null {
  if (!resource.id || resource.status === 'cancelled') return null
  const event: GoogleEvent = {
    id: resource.id,
    title: resource.summary ?? '(제목 없음)',
    start: resource.start?.dateTime || resource.start?.date || '',
    end: resource.end?.dateTime || resource.end?.date || '',
    allDay: Boolean(resource.start?.date),
    organizerSelf: resource.organizer?.self === true,
    locked: resource.locked === true,
    location: resource.location ?? '',
    description: resource.description ?? '',
    htmlLink: resource.htmlLink ?? '',
    status: resource.status ?? 'confirmed',
    recurringEventId: resource.recurringEventId ?? '',
    recurrence: resource.recurrence ?? [],
    originalStart: resource.originalStartTime?.dateTime || resource.originalStartTime?.date || '',
  }
  if (resource.start?.timeZone !== undefined) event.startTimeZone = resource.start.timeZone
  if (resource.end?.timeZone !== undefined) event.endTimeZone = resource.end.timeZone
  return event
}

const eventsPath = (calendarId: string) => `${CALENDAR_BASE}/calendars/${pathId(calendarId)}/events`
const eventPath = (eventId: string, calendarId: string) => `${eventsPath(calendarId)}/${pathId(eventId)}`

/// Single occurrences in the window, by start time; only the first page.
export async function listCalendarEvents(query: { calendarId?: string; timeMin: string; timeMax: string; maxResults?: number }): Promise<GoogleEvent[]> {
  const url =
    eventsPath(query.calendarId ?? 'primary') +
    queryOf([
      ['timeMin', query.timeMin],
      ['timeMax', query.timeMax],
      ['singleEvents', 'true'],
      ['orderBy', 'startTime'],
      ['maxResults', query.maxResults ?? 250],
    ])
  const answer = await googleApi<{ items?: EventResource[] }>(url)
  return (answer.items ?? []).flatMap((item) => normalizeCalendarEvent(item) ?? [])
}

/// Every calendar of the account, over all pages.
export async function listGoogleCalendars(): Promise<GoogleCalendar[]> {
  const calendars: GoogleCalendar[] = []
  let pageToken = ''
  do {
    const url = `${CALENDAR_BASE}/users/me/calendarList` + (pageToken ? `?pageToken=${encodeURIComponent(pageToken)}` : '')
    const answer = await googleApi<{ items?: Record<string, unknown>[]; nextPageToken?: string }>(url)
    for (const item of answer.items ?? []) {
      if (typeof item.id !== 'string' || !item.id) continue
      const calendar: GoogleCalendar = {
        id: item.id,
        title: String(item.summaryOverride || item.summary || ''),
        primary: Boolean(item.primary),
        color: typeof item.backgroundColor === 'string' ? item.backgroundColor : '',
        accessRole: typeof item.accessRole === 'string' ? item.accessRole : '',
      }
      if (typeof item.dataOwner === 'string') calendar.dataOwner = item.dataOwner
      calendars.push(calendar)
    }
    pageToken = answer.nextPageToken ?? ''
  } while (pageToken)
  return calendars
}

/// One event, or null when it is cancelled.
export async function getCalendarEvent(eventId: string, calendarId = 'primary'): Promise<GoogleEvent | null> {
  return normalizeCalendarEvent(await googleApi<EventResource>(eventPath(eventId, calendarId)))
}

/// Today's events of the primary calendar, local midnight to local midnight.
export function listTodayCalendarEvents(now: Date = new Date()): Promise<GoogleEvent[]> {
  const from = new Date(now.getFullYear(), now.getMonth(), now.getDate())
  const to = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1)
  return listCalendarEvents({ calendarId: 'primary', timeMin: from.toISOString(), timeMax: to.toISOString() })
}

const OFFSET_SUFFIX = /(Z|[+-]\d{2}:?\d{2})$/

function timeBody(text: string, allDay: boolean, timeZone?: string): EventTime {
  if (allDay) return { date: text }
  if (timeZone) return { dateTime: text.replace(OFFSET_SUFFIX, ''), timeZone }
  return { dateTime: text }
}

export interface NewCalendarEvent {
  title: string
  start: string
  end: string
  allDay: boolean
  timeZone?: string
  calendarId?: string
  description?: string
  location?: string
}

/// The JSON body of a new event, fields in Google's documented order.
export function newEventBody(event: NewCalendarEvent): Record<string, unknown> {
  const body: Record<string, unknown> = {
    summary: event.title,
    start: timeBody(event.start, event.allDay, event.timeZone),
    end: timeBody(event.end, event.allDay, event.timeZone),
    visibility: 'private',
  }
  if (event.description) body.description = event.description
  if (event.location) body.location = event.location
  return body
}

export interface CalendarEventPatch {
  title?: string
  start?: string
  startTimeZone?: string
  end?: string
  endTimeZone?: string
  allDay?: boolean
  description?: string
  location?: string
}

function patchTime(text: string, allDay: boolean | undefined, zone: string | undefined): EventTime {
  if (allDay === true) return { date: text }
  return zone ? { dateTime: text, timeZone: zone } : { dateTime: text }
}

/// The JSON body of a patch: only the fields it holds.
export function eventPatchBody(patch: CalendarEventPatch): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  if (patch.title !== undefined) body.summary = patch.title
  if (patch.start !== undefined) body.start = patchTime(patch.start, patch.allDay, patch.startTimeZone)
  if (patch.end !== undefined) body.end = patchTime(patch.end, patch.allDay, patch.endTimeZone)
  if (patch.description !== undefined) body.description = patch.description
  if (patch.location !== undefined) body.location = patch.location
  return body
}

export async function createCalendarEvent(event: NewCalendarEvent): Promise<GoogleEvent> {
  const created = await googleApi<EventResource>(eventsPath(event.calendarId ?? 'primary'), { method: 'POST', json: newEventBody(event) })
  return normalizeCalendarEvent(created)!
}

export async function updateCalendarEvent(eventId: string, patch: CalendarEventPatch, calendarId = 'primary'): Promise<GoogleEvent> {
  const updated = await googleApi<EventResource>(eventPath(eventId, calendarId), { method: 'PATCH', json: eventPatchBody(patch) })
  return normalizeCalendarEvent(updated)!
}

export async function deleteCalendarEvent(eventId: string, calendarId = 'primary'): Promise<void> {
  await googleApi(eventPath(eventId, calendarId), { method: 'DELETE' })
}
