/// Conversions between the database's local time texts and the vault's RFC 3339 texts.
import { pad2 } from './localTime'

// The date, then the time after a "T" or a space.
const DB_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?$/

/// The instant of a database time text read as local time; null when empty or unreadable.
function dbTimeToDate(text: string | null | undefined): Date | null {
  if (!text) return null
  const match = DB_TIME.exec(text)
  if (!match) return null
  const [, y, mo, d, h = '0', mi = '0', s = '0', fraction = '0'] = match
  const millis = Math.floor(Number(('0.' + fraction)) * 1000 + 1e-6)
  const date = new Date(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s), millis)
  return Number.isNaN(date.getTime()) ? null : date
}

/// Milliseconds of a database time text read as local time; null when empty or unreadable.
export function dbTimeToMs(text: string | null | undefined): number | null {
  return dbTimeToDate(text)?.getTime() ?? null
}

/// Milliseconds of an RFC 3339 text, honouring its offset; null when empty or unreadable.
export function rfc3339ToMs(text: string | null | undefined): number | null {
  if (!text) return null
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/i.test(text)) return null
  const ms = Date.parse(text)
  return Number.isNaN(ms) ? null : ms
}

function dateToRfc3339(date: Date): string {
  const offset = -date.getTimezoneOffset()
  const sign = offset >= 0 ? '+' : '-'
  const abs = Math.abs(offset)
  const millis = String(date.getMilliseconds()).padStart(3, '0')
  return (
    `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}` +
    `T${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}.${millis}` +
    `${sign}${pad2(Math.floor(abs / 60))}:${pad2(abs % 60)}`
  )
}

/// The vault time text of an instant: local fields, milliseconds and the local offset (+00:00 for zero).
export function msToRfc3339(ms: number): string {
  return dateToRfc3339(new Date(ms))
}

/// The database text (nowIso form) of an instant.
export function msToDbTime(ms: number): string {
  const date = new Date(ms)
  const millis = String(date.getMilliseconds()).padStart(3, '0')
  return (
    `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}` +
    `T${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}.${millis}000`
  )
}

export function dbTimeToRfc3339(text: string | null | undefined): string | null {
  const date = dbTimeToDate(text)
  return date === null ? null : dateToRfc3339(date)
}

export function rfc3339ToDbTime(text: string | null | undefined): string | null {
  const ms = rfc3339ToMs(text)
  return ms === null ? null : msToDbTime(ms)
}

/// "db" when the database row is newer than the folder file, otherwise "path" (ties too).
export function folderHealDirection(dbMs: number, pathMs: number): 'db' | 'path' {
  return dbMs > pathMs ? 'db' : 'path'
}
