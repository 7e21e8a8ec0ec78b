import { describe, expect, it } from 'vitest'
import { applyEventTimePatch, describeEvent, formatDateLabel, formatEventRange, normalizeEventTime, parseMoment, taskDueLiteral, toRfc3339 } from './eventTime'

const at = (date: string, time: string) => toRfc3339(date, time)

describe('normalizeEventTime', () => {
  it.each<[string, string, string, object | null]>([
    ['date without end', '2025-03-01', '', { start: '2025-03-01', end: '2025-03-02', allDay: true }],
    ['inclusive last day', '2025-03-01', '2025-03-03', { start: '2025-03-01', end: '2025-03-04', allDay: true }],
    ['end before start', '2025-03-05', '2025-03-01', { start: '2025-03-05', end: '2025-03-06', allDay: true }],
    ['bare end time', '2025-03-01T09:00', '18:00', { start: at('2025-03-01', '09:00'), end: at('2025-03-01', '18:00'), allDay: false }],
    ['end not after start', '2025-03-01T09:00', '08:00', { start: at('2025-03-01', '09:00'), end: at('2025-03-01', '10:00'), allDay: false }],
    ['blank separator, one hour digit', '2025-03-01 9:05', '', { start: at('2025-03-01', '09:05'), end: at('2025-03-01', '10:05'), allDay: false }],
    ['nonsense', 'tomorrow', '', null],
  ])('%s', (_name, start, end, range) => {
    expect(normalizeEventTime(start, end)).toEqual(range)
  })

  it('gives wall-clock texts with a zone', () => {
    expect(normalizeEventTime('2025-03-01T09:00', '', ' Asia/Seoul ')).toEqual({
      start: '2025-03-01T09:00:00',
      end: '2025-03-01T10:00:00',
      allDay: false,
      timeZone: 'Asia/Seoul',
    })
  })

  it('reads an instant in UTC as local date and time', () => {
    const local = new Date(Date.UTC(2025, 2, 1, 0, 30))
    const expected = `${local.getHours().toString().padStart(2, '0')}:${local.getMinutes().toString().padStart(2, '0')}`
    expect(parseMoment('2025-03-01T00:30:00Z')?.time).toBe(expected)
  })
})

describe('applyEventTimePatch', () => {
  it('keeps a 90-minute length and a three-day span', () => {
    const timed = { start: at('2025-03-01', '09:00'), end: at('2025-03-01', '10:30'), allDay: false }
    expect(applyEventTimePatch(timed, { start: '2025-03-04T14:00' })).toEqual({
      start: at('2025-03-04', '14:00'),
      end: at('2025-03-04', '15:30'),
      allDay: false,
    })
    const allDay = { start: '2025-03-01', end: '2025-03-04', allDay: true }
    expect(applyEventTimePatch(allDay, { start: '2025-03-10' })).toEqual({ start: '2025-03-10', end: '2025-03-13', allDay: true })
    expect(applyEventTimePatch(allDay, {})).toBeNull()
  })
})

describe('labels', () => {
  it('writes dates, ranges and descriptions', () => {
    expect(formatDateLabel('2025-03-01')).toBe('3월 1일(토)')
    expect(formatDateLabel('soon')).toBe('soon')
    expect(formatEventRange({ start: at('2025-03-01', '09:00'), end: at('2025-03-01', '10:00'), allDay: false })).toBe('3월 1일(토) 09:00~10:00')
    expect(formatEventRange({ start: '2025-03-01', end: '2025-03-02', allDay: true })).toBe('3월 1일(토) 종일')
    expect(formatEventRange({ start: '2025-03-01', end: '2025-03-04', allDay: true })).toBe('3월 1일(토)~3월 3일(월) 종일')
    expect(describeEvent({ start: '', end: '', allDay: true, title: '' })).toBe('(제목 없음)')
  })

  it('takes the local date of a due instant', () => {
    const local = new Date(Date.UTC(2025, 2, 1, 23, 30))
    const date = `${local.getFullYear()}-${String(local.getMonth() + 1).padStart(2, '0')}-${String(local.getDate()).padStart(2, '0')}`
    expect(taskDueLiteral('2025-03-01T23:30:00+00:00')).toBe(`${date}T00:00:00.000Z`)
    expect(taskDueLiteral('')).toBe('')
  })
})
