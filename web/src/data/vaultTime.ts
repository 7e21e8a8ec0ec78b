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

function dateToDbTime(date: Date): string {
  const millis = String(date.getMilliseconds()).padStart(3, '0')
  return (
    `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}` +
    `T${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}.${millis}000`
  )
}

/// The database text (nowIso form) of an instant.
export function msToDbTime(ms: number): string {
  return dateToDbTime(new Date(ms))
}

export function dbTimeToRfc3339(text: string | null | undefined): string | null {
  const date = dbTimeToDate(text)
  return date === null ? null : dateToRfc3339(date)
}

// Reset for each reading; saves a Date per call.
const probe = new Date(0)
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

/// The two-digit number at text[at], or -1.
function twoDigits(text: string, at: number): number {
  const tens = text.charCodeAt(at) - 0x30
  const ones = text.charCodeAt(at + 1) - 0x30
  return tens >= 0 && tens <= 9 && ones >= 0 && ones <= 9 ? tens * 10 + ones : -1
}

/// Days from 1970-01-01 to a date from year 1 on, as Date.UTC counts them.
function daysFromEpoch(year: number, month: number, day: number): number {
  // Years counted from March put the leap day at the end.
  const y = month <= 2 ? year - 1 : year
  const dayOfYear = Math.floor((153 * (month > 2 ? month - 3 : month + 9) + 2) / 5) + day - 1
  return y * 365 + Math.floor(y / 4) - Math.floor(y / 100) + Math.floor(y / 400) + dayOfYear - 719_468
}

/// The database text of an RFC 3339 text in a form whose instant every engine's Date.parse reads
/// alike: upper-case T and Z, fields in range, a year from 1000, at most three fraction digits
/// (engines cut or round more). Undefined for any other form.
function plainFormToDbTime(text: string): string | undefined {
  const length = text.length
  if (length < 17 || text.charCodeAt(4) !== 0x2d || text.charCodeAt(7) !== 0x2d || text.charCodeAt(10) !== 0x54 ||
    text.charCodeAt(13) !== 0x3a) return undefined
  const century = twoDigits(text, 0)
  const yearOfCentury = twoDigits(text, 2)
  const year = century * 100 + yearOfCentury
  const month = twoDigits(text, 5)
  const day = twoDigits(text, 8)
  const hour = twoDigits(text, 11)
  const minute = twoDigits(text, 14)
  if (century < 10 || yearOfCentury < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
    minute > 59) return undefined
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0)
  if (day > (month === 2 && leap ? 29 : MONTH_DAYS[month - 1])) return undefined
  let second = 0
  let millis = 0
  let fractionEnd = 16
  if (text.charCodeAt(16) === 0x3a) {
    second = twoDigits(text, 17)
    if (second < 0 || second > 59) return undefined
    fractionEnd = 19
    if (text.charCodeAt(19) === 0x2e) {
      fractionEnd = 20
      for (let c = text.charCodeAt(20); c >= 0x30 && c <= 0x39; c = text.charCodeAt(++fractionEnd)) millis = millis * 10 + c - 0x30
      const digits = fractionEnd - 20
      if (digits === 0 || digits > 3) return undefined
      millis *= digits === 1 ? 100 : digits === 2 ? 10 : 1
    }
  }
  let offset = 0
  const zone = text.charCodeAt(fractionEnd)
  if (zone === 0x2b || zone === 0x2d) {
    const hours = twoDigits(text, fractionEnd + 1)
    const minutes = twoDigits(text, fractionEnd + 4)
    if (length !== fractionEnd + 6 || text.charCodeAt(fractionEnd + 3) !== 0x3a || hours < 0 || hours > 23 || minutes < 0 ||
      minutes > 59) return undefined
    offset = (zone === 0x2b ? 1 : -1) * (hours * 60 + minutes)
  } else if (zone !== 0x5a || length !== fractionEnd + 1) {
    return undefined
  }
  probe.setTime(((daysFromEpoch(year, month, day) * 24 + hour) * 60 + minute - offset) * 60_000 + second * 1000 + millis)
  // When the local offset at that instant is the text's, the local fields are the text's own. The
  // offset read in whole minutes can hide the seconds of a local mean time: equal local seconds and
  // milliseconds leave no difference under a minute.
  if (probe.getTimezoneOffset() !== -offset || probe.getSeconds() !== second || probe.getMilliseconds() !== millis) {
    return dateToDbTime(probe)
  }
  if (fractionEnd === 23) return text.slice(0, 23) + '000'
  const head = fractionEnd === 16 ? text.slice(0, 16) + ':00' : text.slice(0, 19)
  return head + '.' + String(millis).padStart(3, '0') + '000'
}

export function rfc3339ToDbTime(text: string | null | undefined): string | null {
  const plain = text ? plainFormToDbTime(text) : undefined
  if (plain !== undefined) return plain
  const ms = rfc3339ToMs(text)
  return ms === null ? null : msToDbTime(ms)
}

/// "db" when the database row is newer than the folder file, otherwise "path" (ties too).
export function folderHealDirection(dbMs: number, pathMs: number): 'db' | 'path' {
  return dbMs > pathMs ? 'db' : 'path'
}
