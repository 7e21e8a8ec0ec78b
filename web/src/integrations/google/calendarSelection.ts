/// The calendars the home calendar and the Google features use, read from the connection and the
/// setting `google_calendars`.
import { getAppSettings } from '../../data/settings/settingsStore'
import { calendarSelectionFor, type CalendarChoice } from './calendarModel'
import { getGoogleConnection } from './googleAuth'

/// None while Google is not connected; the primary calendar while nothing usable was chosen.
export async function selectedCalendars(): Promise<CalendarChoice[]> {
  const connection = await getGoogleConnection()
  if (!connection.connected) return []
  return calendarSelectionFor(connection.email, (await getAppSettings()).google_calendars ?? '')
}
