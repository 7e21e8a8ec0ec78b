/// Arithmetic on local calendar days given as YYYY-MM-DD texts.
import { formatDateIso } from './localTime'

export const DAY_MS = 86_400_000

const DATE_RE = /^\d{4}-\d{2}-\d{2}$/

/// The local time point of a date (and time), seconds 0; invalid when the date text is not a date.
export function localDate(date: string, time = ''): Date {
  if (!DATE_RE.test(date)) return new Date(NaN)
  const [y, m, d] = date.split('-').map(Number)
  const [h, mi] = time ? time.split(':').map(Number) : [0, 0]
  return new Date(y, m - 1, d, h, mi, 0, 0)
}

/// The date n local calendar days later; an invalid date text comes back unchanged.
export function addDays(date: string, n: number): string {
  const at = localDate(date)
  if (Number.isNaN(at.getTime())) return date
  at.setDate(at.getDate() + n)
  return formatDateIso(at)
}

/// Days since 1970-01-01 of a real YYYY-MM-DD date; throws for anything else.
export function dateOrdinal(date: string): number {
  if (!DATE_RE.test(date)) throw new Error('날짜가 올바르지 않습니다.')
  const ms = Date.parse(`${date}T00:00:00Z`)
  if (Number.isNaN(ms) || new Date(ms).toISOString().slice(0, 10) !== date) throw new Error('날짜가 올바르지 않습니다.')
  return Math.round(ms / DAY_MS)
}

/// Whole days from one real date to another.
export function calendarDayDelta(from: string, to: string): number {
  return dateOrdinal(to) - dateOrdinal(from)
}
