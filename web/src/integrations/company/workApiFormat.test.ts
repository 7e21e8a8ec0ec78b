import { describe, expect, it } from 'vitest'
import { absenceReason, buildYymm, formatDayLabel, formatMinutes, formatMonthLabel, formatStampHm, formatWorkDate, formatWorkDateIso, hhmmToHm } from './workApiFormat'
import { leaveCategory, leaveTotalCount } from './workApiRecords'

describe('formatMinutes', () => {
  it.each([
    [0, '0분'],
    [45, '45분'],
    [60, '1시간'],
    [61, '1시간 1분'],
    [59.6, '1시간'],
    [125.4, '2시간 5분'],
    [-1, '-'],
    [NaN, '-'],
    [Infinity, '-'],
  ])('%s minutes', (minutes, text) => expect(formatMinutes(minutes)).toBe(text))
})

describe('work dates and times', () => {
  it.each([
    [formatStampHm, ' 202603160905 ', '09:05'],
    [formatStampHm, '2026031609', '-'],
    [formatStampHm, '', '-'],
    [hhmmToHm, '0900', '09:00'],
    [hhmmToHm, '900', null],
    [formatWorkDate, '20260316', '3월 16일 (월)'],
    [formatWorkDate, '20260301', '3월 1일 (일)'],
    [formatWorkDate, '20260230', '20260230'],
    [formatWorkDate, '2026-03-16', '2026-03-16'],
    [formatWorkDateIso, '20260316', '2026-03-16'],
    [formatWorkDateIso, '202603', '202603'],
  ])('%o of %j', (format, input, text) => expect((format as (value: string) => string | null)(input)).toBe(text))

  it('labels a day and a month in local time', () => {
    const day = new Date(2026, 0, 3, 23, 59)
    expect([formatDayLabel(day), formatMonthLabel(day), buildYymm(day)]).toEqual(['2026-01-03 (토)', '2026년 1월', '202601'])
  })
})

describe('absenceReason', () => {
  it.each([
    ['1', '출장'],
    [' 5 ', '격주휴무'],
    ['9', '대체휴무'],
    ['0', '부재'],
    ['toString', '부재'],
    ['', '부재'],
  ])('%j', (code, text) => expect(absenceReason(code)).toBe(text))
})

describe('leave categories', () => {
  it.each([
    ['휴가 > 연차', '연차', '휴가 > 연차'],
    ['휴가 > 연차', '반차', '휴가 > 연차 > 반차'],
    [' 휴가 >> 경조 ', ' ', '휴가 > 경조'],
    ['', '병가', '병가'],
    ['', '', '휴가'],
  ])('%j with leaf %j', (path, leaf, text) => expect(leaveCategory(path, leaf)).toBe(text))

  it('adds up the counts', () => {
    const record = { applyDate: '', startDate: '', endDate: '', category: '', count: 0 }
    expect(leaveTotalCount([{ ...record, count: 1 }, { ...record, count: 0.5 }])).toBe(1.5)
    expect(leaveTotalCount([])).toBe(0)
  })
})
