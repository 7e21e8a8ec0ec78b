import { describe, expect, it } from 'vitest'
import type { QorHistoryEntry } from './qorHistory'
import { buildQorHistoryContext, itemLabel, menuLabel, summarizeByMenu } from './qorHistorySummary'

const entry = (time: string, menu: string | null, cmd = '/cmd', date = '2026-03-14'): QorHistoryEntry => ({
  date,
  time,
  comCd: '',
  clientCd: '',
  cmd,
  model: '',
  cls: '',
  menu,
})

describe('labels', () => {
  it.each([
    [entry('09:00:00', ' 결재 '), '결재', '결재'],
    [entry('09:00:00', null, '/work/x'), '/work/x', '-'],
    [entry('09:00:00', null, ''), '(이름 없음)', '-'],
  ])('%j', (item, label, shownMenu) => expect([itemLabel(item), menuLabel(item)]).toEqual([label, shownMenu]))
})

it('summarises by count, then by first use, with each group first and last time', () => {
  const groups = summarizeByMenu([entry('11:00:00', 'b'), entry('09:00:00', 'a'), entry('08:00:00', 'c'), entry('10:00:00', 'b'), entry('12:00:00', 'a')])
  expect(groups).toEqual([
    { label: 'a', count: 2, first: '09:00:00', last: '12:00:00' },
    { label: 'b', count: 2, first: '10:00:00', last: '11:00:00' },
    { label: 'c', count: 1, first: '08:00:00', last: '08:00:00' },
  ])
})

describe('buildQorHistoryContext', () => {
  it('tells the model there is nothing, for a period and a filter', () => {
    expect(buildQorHistoryContext([], { from: '2026-03-01', to: '2026-03-03', menu: '결재' })).toBe(
      "QORS 접속 이력을 조회했지만 2026-03-01 ~ 2026-03-03 (메뉴 '결재' 필터) 기간에 기록이 없다. 기록을 지어내지 말고, 해당 기간에 사용 이력이 없다고 알려라.",
    )
  })

  it('lists the most used menu first and cuts at 40 menus and 100 entries', () => {
    const many = Array.from({ length: 101 }, (_, i) => entry(`10:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`, i < 41 ? `m${i}` : 'm0'))
    many[100] = entry('23:00:00', null, '/late')
    const lines = buildQorHistoryContext(many, { from: '2026-03-14', to: '2026-03-14' }).split('\n')
    expect(lines[0]).toContain('기간: 2026-03-14. 총 101건, 사용한 메뉴 42종.')
    expect(lines.filter((line) => /^- .+: \d+건 \(/.test(line))).toHaveLength(40)
    expect(lines).toContain('- …외 2종 생략')
    expect(lines.filter((line) => line.startsWith('- 2026-03-14 '))).toHaveLength(100)
    expect(lines.at(-1)).toBe('- …외 1건 생략 (위 메뉴별 집계는 전체 건수를 반영한다)')
    expect(lines[2]).toBe('- m0: 60건 (10:00:00 ~ 10:01:39)')
    expect(lines[lines.indexOf('[시간순 상세]') + 1]).toBe('- 2026-03-14 10:00:00 m0 [/cmd]')
  })
})
