/// The time text of a calendar entry, as its bar's accessible name and hover card show it.
import { formatEventRange } from '../../integrations/google/eventTime'
import type { CalendarEntry } from './weekLayout'

export function calendarItemRange(entry: CalendarEntry): string {
  if (entry.todoItemId !== undefined) return `${entry.date} 마감`
  if (!entry.start || !entry.end) return entry.date
  return formatEventRange({ start: entry.start, end: entry.end, allDay: entry.allDay === true })
}
