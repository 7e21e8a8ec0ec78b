import { describe, expect, it } from 'vitest'
import { dateRange, toDateString, toTimeString } from './historyDates'

describe('dateRange', () => {
  it('crosses month and year ends by the local calendar', () => {
    expect(dateRange('2025-12-30', '2026-01-02')).toEqual(['2025-12-30', '2025-12-31', '2026-01-01', '2026-01-02'])
    expect(dateRange('2024-02-28', '2024-03-01')).toEqual(['2024-02-28', '2024-02-29', '2024-03-01'])
  })

  it('stops at the maximum, the default being 31 days', () => {
    const days = dateRange('2026-03-01', '2026-04-04')
    expect([days.length, days[0], days.at(-1)]).toEqual([31, '2026-03-01', '2026-03-31'])
    expect(dateRange('2026-03-01', '2026-03-10', 2)).toEqual(['2026-03-01', '2026-03-02'])
  })

  it.each([
    ['the first after the last', '2026-03-02', '2026-03-01'],
    ['a day that does not exist', '2026-02-30', '2026-03-01'],
    ['a text that is no date', 'today', '2026-03-01'],
  ])('is empty for %s', (_, first, last) => expect(dateRange(first, last)).toEqual([]))
})

it('writes local date and time texts', () => {
  const at = new Date(2026, 0, 5, 7, 8, 9)
  expect([toDateString(at), toTimeString(at)]).toEqual(['2026-01-05', '07:08:09'])
})
