/// The work-status chart's data: one column per day of the month with its working bar and its spans
/// away from the desk, on a vertical axis from 07:00 at the bottom to 24:00 at the top.
import { pad2 } from '../../../data/localTime'
import { hhmmToHm, stampToHm, toHm, toMinutes, type DailyWorkRecord } from '../../../integrations/company/workApi'

export const CHART_START_MIN = 420
export const CHART_END_MIN = 1440
/// 12:15-13:15 is lunch, never counted as time away.
export const LUNCH_START_MIN = 735
export const LUNCH_END_MIN = 795
export const TICKS = ['07:00', '10:30', '14:00', '17:30', '21:00'] as const

/// Clock-outs up to 05:59 belong to the night before: the bar stops at the day's end.
const LAST_NIGHT_OUT_MIN = 5 * 60 + 59
const DAY_END_HM = '23:59'

export interface WorkBar {
  start: string
  /// Where the bar is drawn to; a clock-out after midnight is drawn to 23:59.
  end: string
  actualEnd: string
  workMinutes: number
  afkMinutes: number
}

export interface AfkSpan {
  start: string
  end: string
  minutes: number
}

export interface WorkChartDay {
  day: number
  yymmdd: string
  work: WorkBar | null
  afkSpans: AfkSpan[]
}

const PIECE_RE = /^(\d{2})(\d{2})\d{2}([IO])$/

/// The spans away of a day from its "HHMMSSO-HHMMSSI-..." text: each out followed by an in, minus
/// the lunch window; outs at 05:xx or earlier are the night's and left out.
export function extractAfkSpans(iodata: string): AfkSpan[] {
  const pieces = iodata.split('-').map((piece) => {
    const match = PIECE_RE.exec(piece.trim())
    return match ? { hour: Number(match[1]), minutes: Number(match[1]) * 60 + Number(match[2]), way: match[3] } : null
  })
  const spans: AfkSpan[] = []
  for (let at = 0; at + 1 < pieces.length; at++) {
    const [out, back] = [pieces[at], pieces[at + 1]]
    if (out?.way !== 'O' || back?.way !== 'I' || out.hour <= 5) continue
    for (const [start, end] of withoutLunch(out.minutes, back.minutes)) {
      if (start < end) spans.push({ start: toHm(start), end: toHm(end), minutes: end - start })
    }
  }
  return spans
}

function withoutLunch(start: number, end: number): [number, number][] {
  const startsBefore = start < LUNCH_START_MIN
  const endsAfter = end > LUNCH_END_MIN
  if (startsBefore && endsAfter) return [[start, LUNCH_START_MIN], [LUNCH_END_MIN, end]]
  if (startsBefore) return [[start, Math.min(end, LUNCH_START_MIN)]]
  if (endsAfter) return [[Math.max(start, LUNCH_END_MIN), end]]
  return []
}

function barOf(record: DailyWorkRecord | undefined): WorkBar | null {
  if (!record) return null
  const stats = { workMinutes: record.workMinutes, afkMinutes: record.afkMinutes }
  const go = stampToHm(record.goTime)
  const leave = stampToHm(record.leaveTime)
  if (go && leave) return { start: go, end: toMinutes(leave) <= LAST_NIGHT_OUT_MIN ? DAY_END_HM : leave, actualEnd: leave, ...stats }
  const basicGo = hhmmToHm(record.basicGo)
  const basicLeave = hhmmToHm(record.basicLeave)
  if (record.absence && basicGo && basicLeave) return { start: basicGo, end: basicLeave, actualEnd: basicLeave, ...stats }
  return null
}

/// One entry per day of the month (`month` 1 to 12), with the day's bar and spans away.
export function buildWorkChartDays(year: number, month: number, records: readonly DailyWorkRecord[], afkTexts: ReadonlyMap<string, string>): WorkChartDay[] {
  const byDay = new Map(records.map((record) => [record.yymmdd, record]))
  const length = new Date(year, month, 0).getDate()
  return Array.from({ length }, (_, index) => {
    const yymmdd = `${year}${pad2(month)}${pad2(index + 1)}`
    return { day: index + 1, yymmdd, work: barOf(byDay.get(yymmdd)), afkSpans: extractAfkSpans(afkTexts.get(yymmdd) ?? '') }
  })
}

/// The distance of a time from the chart's top, in percent; an invalid time sits at the top.
export function chartTopPercent(time: string): number {
  const minutes = toMinutes(time)
  if (Number.isNaN(minutes)) return 0
  const clamped = Math.min(CHART_END_MIN, Math.max(CHART_START_MIN, minutes))
  return ((CHART_END_MIN - clamped) / (CHART_END_MIN - CHART_START_MIN)) * 100
}

/// The height in percent of a bar from `start` up to `end`.
export function chartHeightPercent(start: string, end: string): number {
  return Math.max(0, chartTopPercent(start) - chartTopPercent(end))
}
