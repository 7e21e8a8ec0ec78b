import { describe, expect, it } from 'vitest'
import { buildEventTimes, emptyForm, eventFormDates, shiftEndByStartMove, validateEventDates } from './eventForm'

describe('eventFormDates', () => {
  it.each([
    ['an all-day event shows its exclusive end as the day before', { start: '2025-03-04', end: '2025-03-07', allDay: true }, ['2025-03-04', '2025-03-06']],
    ['a one-day all-day event ends on its start', { start: '2025-03-04', end: '2025-03-05', allDay: true }, ['2025-03-04', '2025-03-04']],
    ['a timed event across midnight ends the next day', { start: '2025-03-04T23:00', end: '2025-03-05T01:00', allDay: false }, ['2025-03-04', '2025-03-05']],
    ['no end gives one day', { start: '2025-03-04T10:00', end: '', allDay: false }, ['2025-03-04', '2025-03-04']],
    ['an end before the start becomes the start', { start: '2025-03-04', end: '2025-03-02', allDay: true }, ['2025-03-04', '2025-03-04']],
    ['an unreadable start takes the clicked day', { start: 'soon', end: '', allDay: false }, ['2025-03-09', '2025-03-09']],
  ])('%s', (_, entry, [startDate, endDate]) => expect(eventFormDates(entry, '2025-03-09')).toEqual({ startDate, endDate }))
})

describe('validateEventDates', () => {
  const form = (patch: Partial<ReturnType<typeof emptyForm>>) => ({ ...emptyForm('primary', '2025-03-04', '2025-03-04', false), ...patch })
  it.each([
    ['an end date before the start', form({ endDate: '2025-03-03' }), '종료일이 시작일보다 빠릅니다.'],
    ['10:00 to 09:00 on one day', form({ startTime: '10:00', endTime: '09:00' }), '종료 시각이 시작 시각보다 늦어야 합니다.'],
    ['equal times on one day', form({ startTime: '10:00', endTime: '10:00' }), '종료 시각이 시작 시각보다 늦어야 합니다.'],
    ['10:00 to 09:00 the next day', form({ endDate: '2025-03-05', startTime: '10:00', endTime: '09:00' }), ''],
    ['an all-day day whatever its times', form({ allDay: true, startTime: '10:00', endTime: '09:00' }), ''],
  ])('%s', (_, value, message) => expect(validateEventDates(value)).toBe(message))
})

describe('shiftEndByStartMove', () => {
  it.each([
    ['forward by two days', '2025-03-04', '2025-03-06', '2025-03-06', '2025-03-08'],
    ['backwards', '2025-03-04', '2025-03-06', '2025-03-01', '2025-03-03'],
    ['across a month end', '2025-02-27', '2025-03-01', '2025-03-30', '2025-04-01'],
  ])('keeps the length moving %s', (_, oldStart, end, newStart, newEnd) => expect(shiftEndByStartMove(oldStart, end, newStart)).toBe(newEnd))
})

describe('buildEventTimes', () => {
  it('sends dates for all-day events with the inclusive end, else local date-times', () => {
    expect(buildEventTimes(emptyForm('primary', '2025-03-04', '2025-03-06', true))).toEqual({ start: '2025-03-04', end: '2025-03-06' })
    expect(buildEventTimes(emptyForm('primary', '2025-03-04', '2025-03-04', false))).toEqual({ start: '2025-03-04T09:00', end: '2025-03-04T10:00' })
  })
})
