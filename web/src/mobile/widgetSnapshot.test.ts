import { describe, expect, it } from 'vitest'
import { monthGrid } from '../integrations/google/calendarModel'
import { buildMonthCells, buildUpcoming, buildWidgetSnapshot, type SnapshotEvent, type SnapshotInput } from './widgetSnapshot'

const TODAY = '2026-12-16'
const NO_HOLIDAYS = new Map<string, string>()

const event = (date: string, title: string, extra: Partial<SnapshotEvent> = {}): SnapshotEvent => ({ date, title, allDay: true, ...extra })
const timed = (date: string, time: string, title: string, extra: Partial<SnapshotEvent> = {}): SnapshotEvent =>
  event(date, title, { allDay: false, start: `${date}T${time}:00`, ...extra })

// One line per entry: date, title and the marks the widgets draw.
const lines = (entries: ReturnType<typeof buildUpcoming>) =>
  entries.map((entry) => [entry.date, entry.title, entry.holiday ? 'holiday' : '', entry.time ?? ''].filter(Boolean).join(' '))

function input(overrides: Partial<SnapshotInput> = {}): SnapshotInput {
  return {
    today: TODAY,
    monthYear: 2026,
    monthMonth: 12,
    monthCells: monthGrid(2026, 12),
    events: [],
    holidays: NO_HOLIDAYS,
    todos: [],
    memos: [],
    favorites: [],
    ...overrides,
  }
}

describe('upcoming list', () => {
  it.each([
    ['yesterday is before the window', '2026-12-15', false],
    ['today opens it', TODAY, true],
    ['30 days after today is inside', '2027-01-15', true],
    ['31 days after today is outside', '2027-01-16', false],
  ])('%s', (_, date, inside) => {
    expect(buildUpcoming([event(date, '일정')], new Map([[date, '공휴일']]), TODAY).length).toBe(inside ? 2 : 0)
  })

  it('orders each date holiday, all-day, then timed by time, ties by title', () => {
    const events = [
      timed('2026-12-17', '14:00', '회의'),
      timed('2026-12-17', '09:30', '조회'),
      event('2026-12-17', '나들이'),
      event('2026-12-17', '가족'),
      event(TODAY, '오늘'),
    ]
    expect(lines(buildUpcoming(events, new Map([['2026-12-17', '기념일']]), TODAY))).toEqual([
      '2026-12-16 오늘',
      '2026-12-17 기념일 holiday',
      '2026-12-17 가족',
      '2026-12-17 나들이',
      '2026-12-17 조회 09:30',
      '2026-12-17 회의 14:00',
    ])
  })

  it('shows a time only for a timed start on the entry own date', () => {
    const events = [
      // The second day of an event that started the day before.
      event('2026-12-18', '출장', { allDay: false, start: '2026-12-17T20:00:00' }),
      event('2026-12-19', '깨진 시작', { allDay: false, start: 'soon' }),
    ]
    expect(lines(buildUpcoming(events, NO_HOLIDAYS, TODAY))).toEqual(['2026-12-18 출장', '2026-12-19 깨진 시작'])
  })

  it('lists an event id once, on its first date, and tells id-less events apart by date and title only', () => {
    const events = [
      event('2026-12-19', '워크숍', { eventId: 'w', calendarId: 'a' }),
      event('2026-12-18', '워크숍', { eventId: 'w', calendarId: 'a' }),
      event('2026-12-18', '워크숍', { eventId: 'w', calendarId: 'b' }),
      event('2026-12-20', '점심', { calendarId: 'a' }),
      event('2026-12-20', '점심', { calendarId: 'b' }),
    ]
    expect(lines(buildUpcoming(events, NO_HOLIDAYS, TODAY))).toEqual(['2026-12-18 워크숍', '2026-12-18 워크숍', '2026-12-20 점심'])
  })

  it('keeps the first 30 of 40 after sorting', () => {
    const events = Array.from({ length: 40 }, (_, index) => event(`2026-12-${String(16 + (index % 15)).padStart(2, '0')}`, `일정 ${String(index).padStart(2, '0')}`))
    const upcoming = buildUpcoming(events.reverse(), NO_HOLIDAYS, TODAY)
    expect(upcoming).toHaveLength(30)
    expect(upcoming[0]).toEqual({ date: TODAY, title: '일정 00' })
    expect(upcoming.every((entry, index) => index === 0 || upcoming[index - 1].date <= entry.date)).toBe(true)
  })
})

describe('month cells', () => {
  it('hold at most six events of their date in the given order, their holiday and the timed mark', () => {
    const events = [
      ...Array.from({ length: 7 }, (_, index) => event('2026-12-24', `행사 ${index + 1}`, { color: '#123456' })),
      timed('2026-12-25', '10:00', '예배'),
    ]
    const cells = buildMonthCells(monthGrid(2026, 12), events, new Map([['2026-12-25', '성탄절']]))
    expect(cells).toHaveLength(42)
    const eve = cells.find((cell) => cell.date === '2026-12-24')!
    expect(eve.events.map((entry) => entry.title)).toEqual(['행사 1', '행사 2', '행사 3', '행사 4', '행사 5', '행사 6'])
    expect(eve.events[0]).toEqual({ title: '행사 1', color: '#123456' })
    expect(cells.find((cell) => cell.date === '2026-12-25')).toEqual({ date: '2026-12-25', day: 25, inMonth: true, events: [{ title: '예배', timed: true }], holiday: '성탄절' })
    expect(cells[0]).toEqual({ date: '2026-11-29', day: 29, inMonth: false, events: [] })
  })
})

describe('snapshot', () => {
  it('counts an event delivered twice for the same date once, in the list and in the cell', () => {
    const repeated = event('2026-12-18', '리뷰', { eventId: 'r', calendarId: 'a' })
    const snapshot = buildWidgetSnapshot(input({ events: [repeated, { ...repeated }] }))
    expect(snapshot.upcoming).toEqual([{ date: '2026-12-18', title: '리뷰' }])
    expect(snapshot.month.cells.find((cell) => cell.date === '2026-12-18')!.events).toHaveLength(1)
  })

  it('writes its keys in order and maps the card lists with their caps, fallbacks and cuts', () => {
    const long = '가'.repeat(100)
    const todo = (title: string, extra = {}) => ({ title, first_item: '', due_date: null, project_name: '할일', checklist_items: [], ...extra })
    const snapshot = buildWidgetSnapshot(
      input({
        todos: [
          todo('  장보기  ', { due_date: '2026-12-20', checklist_items: Array.from({ length: 9 }, (_, index) => ({ text: index === 0 ? `${long}\n둘째 줄` : `항목 ${index}`, checked: index === 1 })) }),
          todo(' ', { first_item: '첫 항목' }),
          todo(''),
          ...Array.from({ length: 10 }, (_, index) => todo(`남는 할일 ${index}`)),
        ],
        memos: [{ title: '', snippet: long, project_name: '메모함' }],
        favorites: [{ title: '', first_item: '즐겨찾는 항목', snippet: '짧은 글', project_name: '폴더' }],
      }),
    )
    expect(Object.keys(snapshot)).toEqual(['v', 'today', 'upcoming', 'month', 'todos', 'memos', 'favorites'])
    expect(snapshot.todos).toHaveLength(10)
    const [first, second, third] = snapshot.todos
    expect(first.title).toBe('장보기')
    expect(first.due).toBe('2026-12-20')
    expect(first.items).toHaveLength(8)
    expect(first.items[0]).toEqual({ t: '가'.repeat(60), c: false })
    expect(first.items[1]).toEqual({ t: '항목 1', c: true })
    expect(second.title).toBe('첫 항목')
    expect(third).toEqual({ title: '(제목 없음)', folder: '할일', items: [] })
    expect(snapshot.memos).toEqual([{ title: '(제목 없음)', snippet: '가'.repeat(80), folder: '메모함' }])
    expect(snapshot.favorites).toEqual([{ title: '즐겨찾는 항목', snippet: '짧은 글', folder: '폴더' }])
  })

  it('never cuts an emoji in half', () => {
    const snapshot = buildWidgetSnapshot(input({ memos: [{ title: '이모지', snippet: `${'a'.repeat(79)}😀😀`, project_name: '' }] }))
    expect(snapshot.memos[0].snippet).toBe(`${'a'.repeat(79)}😀`)
  })
})
