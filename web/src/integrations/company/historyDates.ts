/// The local date and time texts of the activity history and the daily report, and the day lists
/// that history reads cover.
import { addDays, localDate } from '../../data/calendarDays'
import { formatDateIso, pad2 } from '../../data/localTime'

/// Local "YYYY-MM-DD".
export function toDateString(time: Date): string {
  return formatDateIso(time)
}

/// Local "HH:MM:SS".
export function toTimeString(time: Date): string {
  return `${pad2(time.getHours())}:${pad2(time.getMinutes())}:${pad2(time.getSeconds())}`
}

function isRealDate(date: string): boolean {
  const at = localDate(date)
  return !Number.isNaN(at.getTime()) && formatDateIso(at) === date
}

/// The local days from `first` to `last` inclusive, at most `max`; empty when a date is not a real
/// date or `first` lies after `last`.
export function dateRange(first: string, last: string, max = 31): string[] {
  if (!isRealDate(first) || !isRealDate(last) || first > last) return []
  const days: string[] = []
  for (let day = first; day <= last && days.length < max; day = addDays(day, 1)) days.push(day)
  return days
}
