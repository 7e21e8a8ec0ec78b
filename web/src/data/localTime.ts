/// Local date and time texts of the tables and views, always in the machine's time zone.

/// A number as text with leading zeros to two characters.
export function pad2(value: number): string {
  return String(value).padStart(2, '0')
}

/// YYYY-MM-DD of the date's local day.
export function formatDateIso(date: Date): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`
}

/// HH:MM on the 24-hour clock.
export function formatTimeHm(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`
}

/// The database time stamp: local YYYY-MM-DDTHH:MM:SS.mmm000, no offset.
export function nowIso(now: Date = new Date()): string {
  const millis = String(now.getMilliseconds()).padStart(3, '0')
  return `${formatDateIso(now)}T${formatTimeHm(now)}:${pad2(now.getSeconds())}.${millis}000`
}

/// The time stamp a column default of `datetime('now','localtime')` stores: local YYYY-MM-DD HH:MM:SS.
export function localSecondsText(now: Date): string {
  return `${formatDateIso(now)} ${formatTimeHm(now)}:${pad2(now.getSeconds())}`
}
