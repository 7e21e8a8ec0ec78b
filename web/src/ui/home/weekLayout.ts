/// One week of the home calendar as bars in lanes: days of one event merge into a segment, segments
/// take the lowest free lane, and what does not fit is counted per column as "+n".
import { eventDaySpan, HOLIDAY_SOURCE, type CalendarEvent } from '../../integrations/google/calendarModel'
import { addDays, parseMoment } from '../../integrations/google/eventTime'

export const CALENDAR_BAR_ROW_PX = 14
export const CALENDAR_BAR_GAP_PX = 2

/// A calendar entry as the grid shows it: Google events, holidays and calendar todos.
export interface CalendarEntry extends CalendarEvent {
  todoItemId?: number
  completed?: boolean
}

export type SegmentKind = 'holiday' | 'bar' | 'timed'

export interface WeekSegment {
  key: string
  event: CalendarEntry
  title: string
  color?: string
  startCol: number
  span: number
  roundLeft: boolean
  roundRight: boolean
  lane: number
  kind: SegmentKind
  completed?: boolean
}

export interface WeekLayout {
  segments: WeekSegment[]
  overflowByCol: number[]
  maxLanes: number
}

const KIND_RANK: Record<SegmentKind, number> = { holiday: 0, bar: 1, timed: 2 }
// One collator for every comparison: localeCompare builds a new one per call.
const TITLE_ORDER = new Intl.Collator()

function identity(entry: CalendarEntry): string {
  return entry.eventId ? `${entry.calendarId ?? ''}:${entry.eventId}` : `${entry.sourceId}:${entry.title}`
}

/// First and last day (inclusive) of the whole event behind an entry; its own date without a usable start.
function originalDateSpan(entry: CalendarEntry): { first: string; last: string } {
  const span = eventDaySpan(entry)
  return span ? { first: span.first, last: addDays(span.endExcl, -1) } : { first: entry.date, last: entry.date }
}

function startTime(entry: CalendarEntry): string {
  return (entry.start && parseMoment(entry.start)?.time) || ''
}

function compareSegments(a: Sorted, b: Sorted): number {
  return (
    KIND_RANK[a.segment.kind] - KIND_RANK[b.segment.kind] ||
    a.segment.startCol - b.segment.startCol ||
    (a.segment.kind === 'timed' && b.segment.kind === 'timed'
      ? a.time < b.time ? -1 : a.time > b.time ? 1 : 0
      : b.segment.span - a.segment.span) ||
    TITLE_ORDER.compare(a.segment.title, b.segment.title)
  )
}

interface Sorted {
  segment: WeekSegment
  time: string
}

/// The week's segments in at most `maxLanes` lanes, with the overflow count of each column.
export function buildWeekLayout(dates: readonly string[], entriesByDate: ReadonlyMap<string, CalendarEntry[]>, maxLanes: number): WeekLayout {
  const latest = new Map<string, { segment: WeekSegment; lastCol: number }>()
  const segments: WeekSegment[] = []
  dates.forEach((date, col) => {
    for (const entry of entriesByDate.get(date) ?? []) {
      const id = identity(entry)
      const open = latest.get(id)
      if (open && col <= open.lastCol + 1) {
        open.segment.span = col - open.segment.startCol + 1
        open.lastCol = col
        continue
      }
      const segment: WeekSegment = {
        key: open ? `${id}:${col}` : id,
        event: entry,
        title: entry.title,
        startCol: col,
        span: 1,
        roundLeft: false,
        roundRight: false,
        lane: 0,
        kind: 'bar',
      }
      if (entry.color) segment.color = entry.color
      if (entry.completed) segment.completed = true
      latest.set(id, { segment, lastCol: col })
      segments.push(segment)
    }
  })

  for (const segment of segments) {
    const holiday = segment.event.sourceId === HOLIDAY_SOURCE
    const { first, last } = holiday ? { first: segment.event.date, last: segment.event.date } : originalDateSpan(segment.event)
    segment.kind = holiday ? 'holiday' : !segment.event.allDay && first === last ? 'timed' : 'bar'
    segment.roundLeft = dates[segment.startCol] === first
    segment.roundRight = dates[segment.startCol + segment.span - 1] === last
  }

  const ordered = segments
    .map((segment) => ({ segment, time: segment.kind === 'timed' ? startTime(segment.event) : '' }))
    .sort(compareSegments)
  const taken: boolean[][] = []
  const overflowByCol = dates.map(() => 0)
  const drawn: WeekSegment[] = []
  for (const { segment } of ordered) {
    const columns = Array.from({ length: segment.span }, (_, i) => segment.startCol + i)
    let lane = 0
    while (columns.some((col) => taken[lane]?.[col])) lane++
    taken[lane] ??= []
    for (const col of columns) taken[lane][col] = true
    if (lane >= maxLanes) {
      for (const col of columns) overflowByCol[col]++
      continue
    }
    segment.lane = lane
    drawn.push(segment)
  }
  return { segments: drawn, overflowByCol, maxLanes }
}

/// Lanes that fit a bar area of h px: 14 px rows with 2 px gaps; 3 before the area is measured.
export function calendarBarRowsFromHeight(h: number): number {
  if (h <= 0) return 3
  return Math.max(1, Math.floor((h + CALENDAR_BAR_GAP_PX) / (CALENDAR_BAR_ROW_PX + CALENDAR_BAR_GAP_PX)))
}

/// The layout for a bar area of h px; with overflow, one lane is given up for the "+n" counts.
export function buildWeekLayoutFitting(dates: readonly string[], entriesByDate: ReadonlyMap<string, CalendarEntry[]>, h: number): WeekLayout {
  const lanes = calendarBarRowsFromHeight(h)
  const layout = buildWeekLayout(dates, entriesByDate, lanes)
  if (lanes > 1 && layout.overflowByCol.some((count) => count > 0)) return buildWeekLayout(dates, entriesByDate, lanes - 1)
  return layout
}
