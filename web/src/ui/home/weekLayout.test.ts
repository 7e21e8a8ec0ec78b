import { describe, expect, it } from 'vitest'
import { HOLIDAY_SOURCE } from '../../integrations/google/calendarModel'
import { addDays } from '../../integrations/google/eventTime'
import { buildWeekLayout, buildWeekLayoutFitting, calendarBarRowsFromHeight, type CalendarEntry, type WeekLayout } from './weekLayout'

// The weeks of March 2026: Sunday the 1st and Sunday the 8th.
const week = (sunday: string) => Array.from({ length: 7 }, (_, i) => addDays(sunday, i))
const WEEK1 = week('2026-03-01')
const WEEK2 = week('2026-03-08')
const localIso = (date: string, hour: number) => new Date(`${date}T${String(hour).padStart(2, '0')}:00:00`).toISOString()

/// Every covered day of an event as the grid hands it over, one entry per day.
function eventDays(title: string, first: string, days: number, fields: Partial<CalendarEntry>): CalendarEntry[] {
  return Array.from({ length: days }, (_, i) => ({
    date: addDays(first, i),
    title,
    sourceId: 'google:c',
    calendarId: 'c',
    eventId: title,
    ...fields,
  }))
}

function byDate(entries: CalendarEntry[]): Map<string, CalendarEntry[]> {
  const map = new Map<string, CalendarEntry[]>()
  for (const entry of entries) map.set(entry.date, [...(map.get(entry.date) ?? []), entry])
  return map
}

// "title col+span lane kind" with "(" / ")" for a rounded start / end; then the overflow counts.
function render(layout: WeekLayout): string {
  const bars = layout.segments.map(
    (s) => `${s.roundLeft ? '(' : '['}${s.title} ${s.startCol}+${s.span} L${s.lane} ${s.kind}${s.roundRight ? ')' : ']'}`,
  )
  return [...bars, `+${layout.overflowByCol.join('')}`].join(' ')
}

describe('buildWeekLayout', () => {
  it('puts a Tuesday to Thursday bar in lane 0 and a timed Wednesday event below it', () => {
    const entries = [
      ...eventDays('회의', '2026-03-04', 1, { start: localIso('2026-03-04', 10), end: localIso('2026-03-04', 11), allDay: false }),
      ...eventDays('출장', '2026-03-03', 3, { start: '2026-03-03', end: '2026-03-06', allDay: true }),
    ]
    expect(render(buildWeekLayout(WEEK1, byDate(entries), 3))).toBe('(출장 2+3 L0 bar) (회의 3+1 L1 timed) +0000000')
  })

  it('splits Friday to Tuesday over two weeks with square inner ends', () => {
    const entries = eventDays('여행', '2026-03-06', 5, { start: '2026-03-06', end: '2026-03-11', allDay: true })
    expect(render(buildWeekLayout(WEEK1, byDate(entries), 3))).toBe('(여행 5+2 L0 bar] +0000000')
    expect(render(buildWeekLayout(WEEK2, byDate(entries), 3))).toBe('[여행 0+3 L0 bar) +0000000')
  })

  it('does not let a timed event ending at midnight cover the next day', () => {
    const entries = eventDays('야근', '2026-03-02', 1, { start: localIso('2026-03-02', 20), end: localIso('2026-03-03', 0), allDay: false })
    expect(render(buildWeekLayout(WEEK1, byDate(entries), 3))).toBe('(야근 1+1 L0 timed) +0000000')
  })

  it('orders holidays first, merges a holiday over two days without rounding its right end, and sorts timed by start', () => {
    const entries = [
      ...eventDays('늦게', '2026-03-02', 1, { start: localIso('2026-03-02', 15), end: localIso('2026-03-02', 16), allDay: false }),
      ...eventDays('일찍', '2026-03-02', 1, { start: localIso('2026-03-02', 9), end: localIso('2026-03-02', 10), allDay: false }),
      { date: '2026-03-01', title: '삼일절', sourceId: HOLIDAY_SOURCE },
      { date: '2026-03-02', title: '삼일절', sourceId: HOLIDAY_SOURCE },
    ]
    expect(render(buildWeekLayout(WEEK1, byDate(entries), 3))).toBe(
      '(삼일절 0+2 L0 holiday] (일찍 1+1 L1 timed) (늦게 1+1 L2 timed) +0000000',
    )
  })

  it('starts a second segment of one identity after a gap', () => {
    const todo = (date: string): CalendarEntry => ({ date, title: '보고', sourceId: 'todo:u1', todoItemId: 1, allDay: true, start: date, end: addDays(date, 1) })
    const layout = buildWeekLayout(WEEK1, byDate([todo('2026-03-02'), todo('2026-03-05')]), 3)
    expect(layout.segments.map((s) => s.key)).toEqual(['todo:u1:보고', 'todo:u1:보고:4'])
  })
})

describe('fitting the bar area', () => {
  it.each([
    [0, 3],
    [-5, 3],
    [13, 1],
    [30, 2],
    [50, 3],
    [62, 4],
  ])('%i px hold %i lanes', (height, lanes) => expect(calendarBarRowsFromHeight(height)).toBe(lanes))

  it('shows two of five entries and "+3" in the third row of a 50 px area', () => {
    const entries = ['a', 'b', 'c', 'd', 'e'].flatMap((title) => eventDays(title, '2026-03-04', 1, { start: '2026-03-04', end: '2026-03-05', allDay: true }))
    const layout = buildWeekLayoutFitting(WEEK1, byDate(entries), 50)
    expect(render(layout)).toBe('(a 3+1 L0 bar) (b 3+1 L1 bar) +0003000')
    expect(layout.maxLanes).toBe(2)
  })

  it('keeps all lanes when nothing overflows', () => {
    const entries = ['a', 'b', 'c'].flatMap((title) => eventDays(title, '2026-03-04', 1, { start: '2026-03-04', end: '2026-03-05', allDay: true }))
    expect(buildWeekLayoutFitting(WEEK1, byDate(entries), 50).maxLanes).toBe(3)
  })
})
