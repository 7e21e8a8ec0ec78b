import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { chatAppServices } from '../appServices'
import { makeToolContext } from '../testing/toolContext'
import { listHolidaysTool } from './listHolidaysTool'

const KNOWN: Record<number, [string, string][]> = {
  2026: [['2026-12-25', '기독탄신일'], ['2026-10-03', '개천절'], ['2026-10-05', '대체공휴일(개천절)']],
  2027: [['2027-01-01', '신정']],
}
const asked: number[] = []
let restore: () => void = () => undefined

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 8, 1, 9, 0), toFake: ['Date'] })
  asked.length = 0
  restore = chatAppServices.provide({
    ...chatAppServices.current,
    holidays: async (year) => (asked.push(year), new Map(KNOWN[year] ?? [])),
  })
})
afterEach(() => {
  restore()
  vi.useRealTimers()
})

const list = (args: Record<string, unknown>) => listHolidaysTool.run(args, makeToolContext())

describe('list_holidays', () => {
  it('refuses a range over more than two calendar years without loading any', async () => {
    expect(await list({ from: '2025-12-01', to: '2027-01-10' })).toEqual({
      content: '조회 기간이 너무 길다 (2025-12-01~2027-01-10). 최대 2개 연도까지만 조회할 수 있으니 기간을 좁혀 다시 호출하라.',
    })
    expect(asked).toEqual([])
  })

  it('runs to the end of the year without `to`, in date order, with weekdays', async () => {
    const result = await list({ from: '2026-10-01' })
    expect(result.content).toBe(
      [
        '2026-10-01~2026-12-31 공휴일 3건 (오늘 2026-09-01):',
        '- 2026-10-03 (토) 개천절',
        '- 2026-10-05 (월) 대체공휴일(개천절)',
        '- 2026-12-25 (금) 기독탄신일',
        '이 목록이 곧 조회 결과다. 여기 없는 날은 공휴일이 아니며, 토·일요일은 별도로 계산하라.',
      ].join('\n'),
    )
    expect(result.card).toEqual({
      kind: 'rows',
      title: '공휴일 · 2026-10-01~2026-12-31 · 3건',
      rows: [{ label: '개천절', value: '10-03 (토)' }, { label: '대체공휴일(개천절)', value: '10-05 (월)' }, { label: '기독탄신일', value: '12-25 (금)' }],
    })
  })

  it.each([
    ['puts reversed dates in order and says which year it does not know', { from: '2028-01-31', to: '2027-12-01' }, '2027-12-01~2028-01-31 공휴일을 조회하지 못했다.\n2028년 공휴일 정보를 가져오지 못했다'],
    ['says a range without holidays has none', { from: '2026-11-01', to: '2026-11-30' }, '2026-11-01~2026-11-30 기간에는 공휴일이 없다(토·일요일 제외). 공휴일을 지어내지 마라.'],
    ['corrects a date in another form', { from: '10월 1일' }, "from 형식이 올바르지 않다 (from=10월 1일). 'YYYY-MM-DD'로 넘겨라. 오늘은 2026-09-01."],
  ])('%s', async (_, args, start) => {
    expect((await list(args)).content.startsWith(start)).toBe(true)
  })
})
