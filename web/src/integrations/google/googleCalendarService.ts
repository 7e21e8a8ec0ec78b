/// The Google account behind the data core's calendar port.
import { googleCalendar, type GoogleCalendarService } from '../../data/ports/googleCalendar'
import { selectedCalendars } from './calendarSelection'
import { getGoogleConnection } from './googleAuth'
import { listCalendarEvents } from './googleCalendarApi'
import { createEvent, deleteEvent, listOwnedCalendarIds, listWritableCalendars, loadEvent, moveCalendarEvent, updateEvent } from './googleEventActions'

export const GOOGLE_CALENDAR_SERVICE: GoogleCalendarService = {
  getGoogleConnection,
  selectedCalendars,
  listOwnedCalendarIds,
  listWritableCalendars,
  listCalendarEvents,
  loadEvent,
  async createEvent(draft) {
    await createEvent(draft)
  },
  async updateEvent(edit) {
    await updateEvent(edit)
  },
  async deleteEvent(removal) {
    await deleteEvent(removal)
  },
  async moveCalendarEvent(move) {
    await moveCalendarEvent(move)
  },
}

/// Installs the service; gives the function that puts the fallback back.
export function provideGoogleCalendar(): () => void {
  return googleCalendar.provide(GOOGLE_CALENDAR_SERVICE)
}
