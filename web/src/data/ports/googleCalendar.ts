/// The Google calendar calls of the home calendar. Until the Google sign-in provides them, Google is
/// not connected: no events, no owned calendars, and moves are refused.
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
}

export interface GoogleEventMove {
  eventId: string
  calendarId: string
  expectedStart: string
  expectedEnd: string
  days: number
}

export interface GoogleCalendarService {
  getGoogleConnection(): Promise<GoogleConnection>
  /// Ids of the calendars the user owns, "primary" included for the primary one.
  listOwnedCalendarIds(): Promise<Set<string>>
  /// Single occurrences of one calendar in the window, by start time.
  listCalendarEvents(query: { timeMin: string; timeMax: string; calendarId: string }): Promise<GoogleCalendarEvent[]>
  /// Shifts an own event by whole days after checking it still has the expected times.
  moveCalendarEvent(move: GoogleEventMove): Promise<void>
}

// FIXME: The Google sign-in and calendar actions provide the real service.
export const googleCalendar = createPort<GoogleCalendarService>({
  getGoogleConnection: async () => ({ connected: false, email: '' }),
  listOwnedCalendarIds: async () => new Set(),
  listCalendarEvents: async () => [],
  moveCalendarEvent: unavailable('구글 캘린더'),
})
