/// The Google calendar calls of the home calendar and its day popover. Until the Google sign-in
/// provides them at boot, Google is not connected: no events, no calendars, and changes are refused.
import { createPort, unavailable } from './port'

export interface GoogleConnection {
  connected: boolean
  /// The account's address, or empty.
  email: string
}

/// One event of a calendar as the calendar service answers it.
export interface GoogleCalendarEvent {
  id: string
  title: string
  start: string
  end: string
  allDay: boolean
  organizerSelf: boolean
  locked: boolean
  recurringEventId?: string
  location?: string
}

export interface GoogleEventMove {
  eventId: string
  calendarId: string
  expectedStart: string
  expectedEnd: string
  days: number
}

/// A calendar of the account, as shown in choices.
export interface GoogleCalendarChoice {
  id: string
  title: string
  color: string
  primary?: boolean
}

export interface GoogleEventDraft {
  title: string
  start: string
  end: string
  calendar?: string
  location?: string
  /// The IANA zone of a timed event's times; the platform's own zone without one.
  timeZone?: string
}

export interface GoogleEventEdit {
  eventId: string
  calendarId: string
  scope: 'instance' | 'series'
  title?: string
  start?: string
  end?: string
  location?: string
}

export interface GoogleCalendarService {
  getGoogleConnection(): Promise<GoogleConnection>
  /// The calendars whose events the home calendar shows.
  selectedCalendars(): Promise<GoogleCalendarChoice[]>
  /// Ids of the calendars the user owns, "primary" included for the primary one.
  listOwnedCalendarIds(): Promise<Set<string>>
  /// Calendars the user may write to.
  listWritableCalendars(): Promise<GoogleCalendarChoice[]>
  /// Single occurrences of one calendar in the window, by start time.
  listCalendarEvents(query: { timeMin: string; timeMax: string; calendarId: string }): Promise<GoogleCalendarEvent[]>
  loadEvent(eventId: string, calendarId: string): Promise<GoogleCalendarEvent>
  /// Times are "YYYY-MM-DD" (all day, end inclusive) or "YYYY-MM-DDTHH:MM" in local time.
  createEvent(draft: GoogleEventDraft): Promise<void>
  updateEvent(edit: GoogleEventEdit): Promise<void>
  deleteEvent(removal: { eventId: string; calendarId: string; scope: 'instance' | 'series' }): Promise<void>
  /// Shifts an own event by whole days after checking it still has the expected times.
  moveCalendarEvent(move: GoogleEventMove): Promise<void>
}

export const googleCalendar = createPort<GoogleCalendarService>({
  getGoogleConnection: async () => ({ connected: false, email: '' }),
  selectedCalendars: async () => [],
  listOwnedCalendarIds: async () => new Set(),
  listWritableCalendars: async () => [],
  listCalendarEvents: async () => [],
  loadEvent: unavailable('구글 캘린더'),
  createEvent: unavailable('구글 캘린더'),
  updateEvent: unavailable('구글 캘린더'),
  deleteEvent: unavailable('구글 캘린더'),
  moveCalendarEvent: unavailable('구글 캘린더'),
})
