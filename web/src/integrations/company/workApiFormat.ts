/// Korean texts of the work API's times, dates and codes, shared by the views and the chat.
import { formatDateIso, pad2 } from '../../data/localTime'

const WEEKDAYS = '일월화수목금토'

/// "45분", "2시간", "1시간 5분"; "-" for a negative or missing amount.
export function formatMinutes(minutes: number): string {
  if (!Number.isFinite(minutes) || minutes < 0) return '-'
  let hours = Math.floor(minutes / 60)
  let rest = Math.round(minutes - hours * 60)
  // 59.6 minutes rounds up into the next hour.
  if (rest === 60) {
    hours += 1
    rest = 0
  }
  if (hours === 0) return `${rest}분`
  return rest === 0 ? `${hours}시간` : `${hours}시간 ${rest}분`
}

/// "HH:MM" of a 12-digit stamp YYYYMMDDHHMM, or null.
export function stampToHm(stamp: string): string | null {
  const text = stamp.trim()
  return /^\d{12}$/.test(text) ? `${text.slice(8, 10)}:${text.slice(10, 12)}` : null
}

/// "HH:MM" of a time written HHMM, or null.
export function hhmmToHm(time: string): string | null {
  const text = time.trim()
  return /^\d{4}$/.test(text) ? `${text.slice(0, 2)}:${text.slice(2, 4)}` : null
}

/// The clock time of a stamp, or "-".
export function formatStampHm(stamp: string): string {
  return stampToHm(stamp) ?? '-'
}

/// The local day of YYYYMMDD, or null when it names none.
function dayOfYymmdd(yymmdd: string): Date | null {
  if (!/^\d{8}$/.test(yymmdd)) return null
  const [year, month, day] = [Number(yymmdd.slice(0, 4)), Number(yymmdd.slice(4, 6)), Number(yymmdd.slice(6, 8))]
  const date = new Date(year, month - 1, day)
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? date : null
}

/// "3월 5일 (목)" of YYYYMMDD; other text unchanged.
export function formatWorkDate(yymmdd: string): string {
  const date = dayOfYymmdd(yymmdd)
  return date ? `${date.getMonth() + 1}월 ${date.getDate()}일 (${WEEKDAYS[date.getDay()]})` : yymmdd
}

/// "YYYY-MM-DD" of YYYYMMDD; other text unchanged.
export function formatWorkDateIso(yymmdd: string): string {
  return /^\d{8}$/.test(yymmdd) ? `${yymmdd.slice(0, 4)}-${yymmdd.slice(4, 6)}-${yymmdd.slice(6, 8)}` : yymmdd
}

/// "2026-03-05 (목)".
export function formatDayLabel(date: Date): string {
  return `${formatDateIso(date)} (${WEEKDAYS[date.getDay()]})`
}

/// "2026년 3월".
export function formatMonthLabel(date: Date): string {
  return `${date.getFullYear()}년 ${date.getMonth() + 1}월`
}

/// The month of a day as the service names it, YYYYMM.
export function buildYymm(date: Date): string {
  return `${date.getFullYear()}${pad2(date.getMonth() + 1)}`
}

const ABSENCE_REASONS: Readonly<Record<string, string>> = {
  '1': '출장',
  '2': '교육',
  '3': '휴가',
  '4': '기타',
  '5': '격주휴무',
  '6': '휴무',
  '7': '외근',
  '8': '학회',
  '9': '대체휴무',
}

/// The kind of an absence by its code; "부재" for a code the page does not know.
export function absenceReason(code: string): string {
  const key = code.trim()
  return Object.hasOwn(ABSENCE_REASONS, key) ? ABSENCE_REASONS[key] : '부재'
}
