/// The snapshot the phones' home-screen widgets draw from: upcoming dates, the month grid and short
/// lists of todos, memos and favourites, built fresh from plain inputs.
import { addDaysYmd } from '../integrations/google/calendarModel'
import { formatDateIso, formatTimeHm } from '../data/localTime'

export const UPCOMING_HORIZON_DAYS = 31
export const UPCOMING_CAP = 30
export const CELL_EVENT_CAP = 6
export const TODO_CAP = 10
export const MEMO_CAP = 10
export const FAVORITE_CAP = 10
export const CHECKLIST_ITEM_CAP = 8
const CHECKLIST_TEXT_CAP = 60
const SNIPPET_CAP = 80
const UNTITLED = '(제목 없음)'

export interface SnapshotEvent {
  date: string
  title: string
  color?: string
  allDay?: boolean
  start?: string
  eventId?: string
  calendarId?: string
}

/// Date (YYYY-MM-DD) to the names of that day's holidays.
export type HolidayNames = ReadonlyMap<string, string>

export interface SnapshotTodo {
  title: string
  first_item: string
  due_date: string | null
  project_name: string
  checklist_items: readonly { text: string; checked: boolean }[]
}

export interface SnapshotMemo {
  title: string
  snippet: string
  project_name: string
}

export interface SnapshotFavorite extends SnapshotMemo {
  first_item: string
}

export interface GridCell {
  date: string
  day: number
  inMonth: boolean
}

export interface UpcomingEntry {
  date: string
  title: string
  holiday?: true
  color?: string
  time?: string
}

export interface DayCell {
  date: string
  day: number
  inMonth: boolean
  events: { title: string; color?: string; timed?: true }[]
  holiday?: string
}

export interface WidgetSnapshot {
  v: 1
  today: string
  upcoming: UpcomingEntry[]
  month: { year: number; month: number; cells: DayCell[] }
  todos: { title: string; due?: string; folder: string; items: { t: string; c: boolean }[] }[]
  memos: { title: string; snippet: string; folder: string }[]
  favorites: { title: string; snippet: string; folder: string }[]
}

export interface SnapshotInput {
  today: string
  monthYear: number
  monthMonth: number
  monthCells: readonly GridCell[]
  events: readonly SnapshotEvent[]
  holidays: HolidayNames
  todos: readonly SnapshotTodo[]
  memos: readonly SnapshotMemo[]
  favorites: readonly SnapshotFavorite[]
}

/// Cuts by characters, never inside an emoji's surrogate pair.
function cut(text: string, max: number): string {
  const chars = Array.from(text)
  return chars.length > max ? chars.slice(0, max).join('') : text
}

function firstText(...candidates: string[]): string {
  return candidates.map((text) => text.trim()).find((text) => text !== '') ?? UNTITLED
}

/// "HH:MM" of a timed event that starts on its own date; none otherwise.
function startTime(event: SnapshotEvent): string | undefined {
  if (event.allDay || !event.start) return undefined
  const start = new Date(event.start)
  if (Number.isNaN(start.getTime()) || formatDateIso(start) !== event.date) return undefined
  return formatTimeHm(start)
}

/// Holidays and events from today through the next 30 days, each event once, in the widgets' order.
export function buildUpcoming(events: readonly SnapshotEvent[], holidays: HolidayNames, today: string): UpcomingEntry[] {
  const end = addDaysYmd(today, UPCOMING_HORIZON_DAYS)
  const inWindow = (date: string) => date >= today && date < end
  const entries: UpcomingEntry[] = []
  for (const [date, names] of holidays) if (inWindow(date)) entries.push({ date, title: names, holiday: true })
  const seen = new Set<string>()
  const byDate = [...events].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0))
  for (const event of byDate) {
    if (!inWindow(event.date)) continue
    const key = event.eventId ? `${event.calendarId ?? ''}:${event.eventId}` : `${event.date}:${event.title}`
    if (seen.has(key)) continue
    seen.add(key)
    const time = startTime(event)
    entries.push({ date: event.date, title: event.title, ...(event.color ? { color: event.color } : {}), ...(time ? { time } : {}) })
  }
  const rank = (entry: UpcomingEntry) => (entry.holiday ? 0 : entry.time ? 2 : 1)
  entries.sort(
    (a, b) =>
      (a.date < b.date ? -1 : a.date > b.date ? 1 : 0) ||
      rank(a) - rank(b) ||
      (a.time ?? '').localeCompare(b.time ?? '') ||
      a.title.localeCompare(b.title),
  )
  return entries.slice(0, UPCOMING_CAP)
}

/// The grid's days with at most six events each, in the given order, and their holidays.
export function buildMonthCells(cells: readonly GridCell[], events: readonly SnapshotEvent[], holidays: HolidayNames): DayCell[] {
  const byDate = new Map<string, DayCell['events']>()
  for (const event of events) {
    const day = byDate.get(event.date) ?? []
    if (day.length >= CELL_EVENT_CAP) continue
    day.push({ title: event.title, ...(event.color ? { color: event.color } : {}), ...(event.allDay ? {} : { timed: true as const }) })
    byDate.set(event.date, day)
  }
  return cells.map(({ date, day, inMonth }) => {
    const holiday = holidays.get(date)
    return { date, day, inMonth, events: byDate.get(date) ?? [], ...(holiday ? { holiday } : {}) }
  })
}

/// Events repeated across loads (one event fetched for two overlapping grids) count once.
function withoutRepeats(events: readonly SnapshotEvent[]): SnapshotEvent[] {
  const seen = new Set<string>()
  return events.filter((event) => {
    const key = `${event.date}|${event.calendarId ?? ''}|${event.eventId ?? event.title}`
    if (seen.has(key)) return false
    seen.add(key)
    return true
  })
}

export function buildWidgetSnapshot(input: SnapshotInput): WidgetSnapshot {
  const events = withoutRepeats(input.events)
  return {
    v: 1,
    today: input.today,
    upcoming: buildUpcoming(events, input.holidays, input.today),
    month: { year: input.monthYear, month: input.monthMonth, cells: buildMonthCells(input.monthCells, events, input.holidays) },
    todos: input.todos.slice(0, TODO_CAP).map((todo) => ({
      title: firstText(todo.title, todo.first_item),
      ...(todo.due_date ? { due: todo.due_date } : {}),
      folder: todo.project_name,
      items: todo.checklist_items
        .slice(0, CHECKLIST_ITEM_CAP)
        .map((entry) => ({ t: cut(entry.text.split('\n')[0], CHECKLIST_TEXT_CAP), c: entry.checked })),
    })),
    memos: input.memos.slice(0, MEMO_CAP).map((memo) => ({ title: firstText(memo.title), snippet: cut(memo.snippet, SNIPPET_CAP), folder: memo.project_name })),
    favorites: input.favorites.slice(0, FAVORITE_CAP).map((favorite) => ({
      title: firstText(favorite.title, favorite.first_item),
      snippet: cut(favorite.snippet, SNIPPET_CAP),
      folder: favorite.project_name,
    })),
  }
}
