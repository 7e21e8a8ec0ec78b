import { describe, expect, it } from 'vitest'
import type { DailyWorkRecord } from '../../../integrations/company/workApi'
import { buildWorkChartDays, chartHeightPercent, chartTopPercent, extractAfkSpans } from './workChart'

const spans = (iodata: string) => extractAfkSpans(iodata).map((span) => `${span.start}-${span.end}/${span.minutes}`)

describe('extractAfkSpans', () => {
  it.each([
    ['an out and an in', '090000I-101500O-104000I-180000O', ['10:15-10:40/25']],
    ['an away time across lunch', '120000O-133000I', ['12:00-12:15/15', '13:15-13:30/15']],
    ['an away time inside lunch', '122000O-130000I', []],
    ['an away time into lunch', '120000O-123000I', ['12:00-12:15/15']],
    ['an away time out of lunch', '124500O-140000I', ['13:15-14:00/45']],
    ['an out at 05:40', '054000O-061000I', []],
    ['an out at 06:00', '060000O-061000I', ['06:00-06:10/10']],
    ['two outs in a row', '100000O-101000O-102000I', ['10:10-10:20/10']],
    ['an unreadable piece between', '100000O-xx-102000I', []],
    ['an empty text', '', []],
  ])('%s', (_, iodata, expected) => expect(spans(iodata)).toEqual(expected))
})

const record = (yymmdd: string, fields: Partial<DailyWorkRecord> = {}): DailyWorkRecord => ({
  yymmdd,
  goTime: '',
  leaveTime: '',
  basicGo: '',
  basicLeave: '',
  workMinutes: 0,
  overtimeMinutes: 0,
  afkMinutes: 0,
  absence: false,
  ...fields,
})

describe('buildWorkChartDays', () => {
  it.each([
    [2026, 2, 28],
    [2028, 2, 29],
    [2026, 4, 30],
    [2026, 12, 31],
  ])('%i-%i has %i columns', (year, month, days) => {
    const chart = buildWorkChartDays(year, month, [], new Map())
    expect(chart.map((day) => day.day)).toEqual(Array.from({ length: days }, (_, i) => i + 1))
    expect(chart.at(-1)!.yymmdd).toBe(`${year}${String(month).padStart(2, '0')}${days}`)
  })

  it('draws a clock-out after midnight to 23:59, an absence over its scheduled times, and the spans away', () => {
    const chart = buildWorkChartDays(
      2026,
      3,
      [
        record('20260302', { goTime: '202603020900', leaveTime: '202603030130', workMinutes: 900, afkMinutes: 20 }),
        record('20260303', { goTime: '202603030850', leaveTime: '202603031800' }),
        record('20260304', { basicGo: '0900', basicLeave: '1300', absence: true }),
        record('20260305', { basicGo: '0900', basicLeave: '1800' }),
        record('20260306', { goTime: '202603060900' }),
      ],
      new Map([['20260303', '101500O-104000I']]),
    )
    const bar = (day: number) => chart[day - 1].work
    expect(bar(2)).toEqual({ start: '09:00', end: '23:59', actualEnd: '01:30', workMinutes: 900, afkMinutes: 20 })
    expect(bar(3)).toMatchObject({ start: '08:50', end: '18:00', actualEnd: '18:00' })
    expect(chart[2].afkSpans).toEqual([{ start: '10:15', end: '10:40', minutes: 25 }])
    expect(bar(4)).toMatchObject({ start: '09:00', end: '13:00' })
    // Scheduled times draw only on an absence day, and one stamp alone draws nothing.
    expect([bar(1), bar(5), bar(6)]).toEqual([null, null, null])
  })
})

describe('chart geometry', () => {
  it.each([
    ['24:00', 0],
    ['07:00', 100],
    ['15:30', 50],
    ['05:00', 100],
    ['', 0],
  ])('%s is %d% from the top', (time, top) => expect(chartTopPercent(time)).toBeCloseTo(top))

  it('gives a bar its height from start to end, never below 0', () => {
    expect(chartHeightPercent('07:00', '15:30')).toBeCloseTo(50)
    expect(chartHeightPercent('18:00', '09:00')).toBe(0)
  })
})
