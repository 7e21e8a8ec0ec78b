/// The day popover's event form: its values, how an event fills it, its checks and the times it sends.
import { addDays, calendarDayDelta } from '../../data/calendarDays'
import { parseMoment } from '../../integrations/google/eventTime'

export interface FormTarget {
  eventId: string
  calendarId: string
  recurring: boolean
}

export interface EventForm {
  /// The event being edited; null for a new one.
  target: FormTarget | null
  title: string
  allDay: boolean
  /// YYYY-MM-DD; the end is inclusive here.
  startDate: string
  endDate: string
  startTime: string
  endTime: string
  location: string
  calendarId: string
  wholeSeries: boolean
}

/// What a loaded event hands to the form.
export interface FormEvent {
  eventId: string
  calendarId?: string
  title: string
  start: string
  end: string
  allDay: boolean
  recurringEventId?: string
}

export function emptyForm(calendarId: string, startDate: string, endDate: string, allDay: boolean): EventForm {
  return {
    target: null,
    title: '',
    allDay,
    startDate,
    endDate,
    startTime: '09:00',
    endTime: '10:00',
    location: '',
    calendarId,
    wholeSeries: false,
  }
}

/// The form's dates of an event: an all-day end is Google's exclusive one, shown as the day before.
export function eventFormDates(entry: { start: string; end: string; allDay: boolean }, fallback: string): { startDate: string; endDate: string } {
  const startDate = parseMoment(entry.start)?.date ?? fallback
  const end = parseMoment(entry.end)
  if (!end) return { startDate, endDate: startDate }
  const endDate = entry.allDay ? addDays(end.date, -1) : end.date
  return { startDate, endDate: endDate < startDate ? startDate : endDate }
}

export function formFromEvent(entry: FormEvent, clickedDate: string, location = ''): EventForm {
  return {
    target: { eventId: entry.eventId, calendarId: entry.calendarId || 'primary', recurring: Boolean(entry.recurringEventId) },
    title: entry.title,
    allDay: entry.allDay,
    ...eventFormDates(entry, clickedDate),
    startTime: parseMoment(entry.start)?.time || '09:00',
    endTime: parseMoment(entry.end)?.time || '10:00',
    location,
    calendarId: entry.calendarId || 'primary',
    wholeSeries: false,
  }
}

/// The message of a date problem, or "" when the dates are fine.
export function validateEventDates(form: Pick<EventForm, 'allDay' | 'startDate' | 'endDate' | 'startTime' | 'endTime'>): string {
  if (form.endDate < form.startDate) return '종료일이 시작일보다 빠릅니다.'
  if (!form.allDay && form.startDate === form.endDate && form.endTime <= form.startTime) return '종료 시각이 시작 시각보다 늦어야 합니다.'
  return ''
}

/// The times the calendar actions take: dates for all-day events (end inclusive), else local date-times.
export function buildEventTimes(form: EventForm): { start: string; end: string } {
  if (form.allDay) return { start: form.startDate, end: form.endDate }
  return { start: `${form.startDate}T${form.startTime}`, end: `${form.endDate}T${form.endTime}` }
}

/// The end date after the start moved from oldStart to newStart: the event keeps its length.
export function shiftEndByStartMove(oldStart: string, end: string, newStart: string): string {
  return addDays(newStart, Math.max(0, Math.round(calendarDayDelta(oldStart, end))))
}
