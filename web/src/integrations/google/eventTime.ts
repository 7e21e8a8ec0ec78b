/// Start, end and all-day forms of calendar events, task due values and the Korean date labels.
import { addDays, localDate } from '../../data/calendarDays'
import { formatDateIso, formatTimeHm, pad2 } from '../../data/localTime'

export { addDays, localDate } from '../../data/calendarDays'

export const DAY_LABEL = ['일', '월', '화', '수', '목', '금', '토'] as const

export interface LocalMoment {
  date: string
  time: string
}

export interface EventTimeRange {
  start: string
  end: string
  allDay: boolean
  timeZone?: string
}

const DATE_RE = /^\d{4}-\d{2}-\d{2}$/
const MOMENT_RE = /^(\d{4}-\d{2}-\d{2})[T ](\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$/i

/// The local UTC offset at the instant, "+09:00" style.
export function localOffset(at: Date): string {
  const minutes = -at.getTimezoneOffset()
  const sign = minutes >= 0 ? '+' : '-'
  const abs = Math.abs(minutes)
  return `${sign}${pad2(Math.floor(abs / 60))}:${pad2(abs % 60)}`
}

export function toRfc3339(date: string, time: string): string {
  const at = localDate(date, time)
  if (Number.isNaN(at.getTime())) return ''
  return `${formatDateIso(at)}T${formatTimeHm(at)}:00${localOffset(at)}`
}

function momentOf(at: Date): LocalMoment {
  return { date: formatDateIso(at), time: formatTimeHm(at) }
}

export function parseMoment(text: string): LocalMoment | null {
  const trimmed = text.trim()
  if (!trimmed) return null
  if (DATE_RE.test(trimmed)) return { date: trimmed, time: '' }
  const match = MOMENT_RE.exec(trimmed)
  if (!match) return null
  const [, date, hour, minute, zone] = match
  if (!zone) return { date, time: `${hour.padStart(2, '0')}:${minute}` }
  const offset = zone.toUpperCase() === 'Z' ? 'Z' : zone.includes(':') ? zone : `${zone.slice(0, 3)}:${zone.slice(3)}`
  const at = new Date(`${date}T${hour.padStart(2, '0')}:${minute}:00${offset}`)
  return Number.isNaN(at.getTime()) ? null : momentOf(at)
}

export function parseTimeOn(date: string, text: string): LocalMoment | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(text.trim())
  if (!match || !DATE_RE.test(date)) return null
  const hour = Number(match[1])
  const minute = Number(match[2])
  if (hour > 23 || minute > 59) return null
  return { date, time: `${pad2(hour)}:${match[2]}` }
}

function addMinutes(moment: LocalMoment, minutes: number): LocalMoment {
  const at = localDate(moment.date, moment.time)
  at.setMinutes(at.getMinutes() + minutes)
  return momentOf(at)
}

function isAfter(a: LocalMoment, b: LocalMoment): boolean {
  return `${a.date}T${a.time}` > `${b.date}T${b.time}`
}

/// The range Google Calendar takes; all-day ends are exclusive, a missing timed end is 60 minutes.
export function normalizeEventTime(start: string, end = '', timeZone = ''): EventTimeRange | null {
  const s = parseMoment(start)
  if (!s) return null
  let e = parseMoment(end)
  if (!e && end.trim()) e = parseTimeOn(s.date, end)
  if (!s.time) {
    const last = e && e.date >= s.date ? e.date : s.date
    return { start: s.date, end: addDays(last, 1), allDay: true }
  }
  const finish = e && e.time && isAfter(e, s) ? e : addMinutes(s, 60)
  const zone = timeZone.trim()
  if (zone) return { start: `${s.date}T${s.time}:00`, end: `${finish.date}T${finish.time}:00`, allDay: false, timeZone: zone }
  return { start: toRfc3339(s.date, s.time), end: toRfc3339(finish.date, finish.time), allDay: false }
}

interface TimedEvent {
  start: string
  end: string
  allDay: boolean
}

/// The last day of an all-day event, or the end of a timed one.
export function inclusiveEnd(event: TimedEvent): string {
  if (!event.allDay) return event.end
  const end = parseMoment(event.end)
  return end ? addDays(end.date, -1) : event.start
}

/// The new range after a change of start and/or end, keeping the event's length when only the start moves.
export function applyEventTimePatch(event: TimedEvent, patch: { start?: string; end?: string }): EventTimeRange | null {
  const newStart = patch.start?.trim() ?? ''
  const newEnd = patch.end?.trim() ?? ''
  if (!newStart && !newEnd) return null
  if (!newStart) return normalizeEventTime(event.start, newEnd || inclusiveEnd(event))
  if (newEnd) return normalizeEventTime(newStart, newEnd)
  const a = parseMoment(newStart)
  const o = parseMoment(event.start)
  if (!a || !o) return normalizeEventTime(newStart)
  if (a.time) {
    let length = 60
    if (!event.allDay) {
      const startMs = Date.parse(event.start)
      const endMs = Date.parse(event.end)
      if (Number.isFinite(startMs) && Number.isFinite(endMs)) length = Math.round((endMs - startMs) / 60000)
    }
    if (!(length > 0)) length = 60
    const finish = addMinutes(a, length)
    return { start: toRfc3339(a.date, a.time), end: toRfc3339(finish.date, finish.time), allDay: false }
  }
  let span = 0
  if (event.allDay) {
    const last = localDate(inclusiveEnd(event)).getTime()
    const first = localDate(o.date).getTime()
    span = Math.max(0, Math.round((last - first) / 86_400_000))
  }
  return normalizeEventTime(a.date, addDays(a.date, span))
}

/// Google Tasks keeps only the date of a due value.
export function taskDueLiteral(text: string): string {
  const moment = parseMoment(text)
  return moment ? `${moment.date}T00:00:00.000Z` : ''
}

export function taskDueDate(due: string): string {
  const date = due.slice(0, 10)
  return DATE_RE.test(date) ? date : ''
}

/// "3월 1일(토)"; a text that is not a date comes back unchanged.
export function formatDateLabel(date: string): string {
  const at = localDate(date)
  if (Number.isNaN(at.getTime())) return date
  return `${at.getMonth() + 1}월 ${at.getDate()}일(${DAY_LABEL[at.getDay()]})`
}

/// "3월 1일(토) 09:00~10:00", "3월 1일(토) 종일", or empty text.
export function formatEventRange(event: TimedEvent): string {
  const s = parseMoment(event.start)
  if (!s) return ''
  if (event.allDay) {
    const end = parseMoment(event.end)
    const last = end ? addDays(end.date, -1) : s.date
    return last > s.date ? `${formatDateLabel(s.date)}~${formatDateLabel(last)} 종일` : `${formatDateLabel(s.date)} 종일`
  }
  const e = parseMoment(event.end)
  if (!e) return `${formatDateLabel(s.date)} ${s.time}`
  if (e.date === s.date) return `${formatDateLabel(s.date)} ${s.time}~${e.time}`
  return `${formatDateLabel(s.date)} ${s.time}~${formatDateLabel(e.date)} ${e.time}`
}

/// The range label and the title ("(제목 없음)" when empty).
export function describeEvent(event: TimedEvent & { title?: string }): string {
  const title = event.title?.trim() ? event.title : '(제목 없음)'
  const range = formatEventRange(event)
  return range ? `${range} ${title}` : title
}
