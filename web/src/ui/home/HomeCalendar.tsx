/// The month calendar of the home dashboard: six weeks of holidays, Google events and calendar todos
/// as bars in lanes; a day click or a drag across days opens the day popover, and calendar todos and
/// own Google events can be dragged to another day.
import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react'
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { addMonths, calendarItemKey, canMoveGoogleEvent, monthGrid, todayIso, type MonthGridCell } from '../../integrations/google/calendarModel'
import { DAY_LABEL } from '../../integrations/google/eventTime'
import { CalendarDayPopover } from './CalendarDayPopover'
import { CalendarHoverCard, CalendarMoveNote } from './CalendarFloats'
import { CalendarItem, type HoverTarget } from './CalendarItem'
import { CalendarTodoPopover } from './CalendarTodoPopover'
import { cellAnchor, type AnchorRect } from './calendarGeometry'
import { useCalendarEntries } from './useCalendarEntries'
import { useCalendarItemMove } from './useCalendarItemMove'
import { buildWeekLayoutFitting, type CalendarEntry } from './weekLayout'

interface PopoverState {
  date: string
  rangeEnd: string | null
  entry: CalendarEntry | null
  anchor: AnchorRect
}

interface Selection {
  anchor: string
  range: [string, string] | null
  lastRect: AnchorRect | null
}

export interface HomeCalendarProps {
  /// When given, the section title is a button that calls it.
  onTitleClick?: () => void
}

function weeksOf(grid: MonthGridCell[]): MonthGridCell[][] {
  return Array.from({ length: 6 }, (_, week) => grid.slice(week * 7, week * 7 + 7))
}

function useBarAreaHeight(grid: React.RefObject<HTMLElement | null>, bars: React.RefObject<HTMLElement | null>): number {
  const [height, setHeight] = useState(0)
  useEffect(() => {
    if (typeof ResizeObserver === 'undefined') return
    const measure = () => setHeight(Math.floor(bars.current?.getBoundingClientRect().height ?? 0))
    const observer = new ResizeObserver(measure)
    if (grid.current) observer.observe(grid.current)
    if (bars.current) observer.observe(bars.current)
    measure()
    return () => observer.disconnect()
  }, [grid, bars])
  return height
}

export function HomeCalendar({ onTitleClick }: HomeCalendarProps) {
  const today = todayIso()
  const [shown, setShown] = useState(() => ({ year: Number(today.slice(0, 4)), month: Number(today.slice(5, 7)) }))
  const grid = useMemo(() => monthGrid(shown.year, shown.month), [shown.year, shown.month])
  const weeks = useMemo(() => weeksOf(grid), [grid])
  const { entriesByDate, googleConnected, ownedCalendarIds, reload } = useCalendarEntries(grid)
  const [popover, setPopover] = useState<PopoverState | null>(null)
  const [selection, setSelection] = useState<Selection | null>(null)
  const [hover, setHover] = useState<HoverTarget | null>(null)
  const gridRef = useRef<HTMLDivElement>(null)
  const firstBars = useRef<HTMLDivElement>(null)
  const barHeight = useBarAreaHeight(gridRef, firstBars)
  const selecting = useRef<Selection | null>(null)
  const ignoreClick = useRef(false)
  const pressedOpenDay = useRef(false)
  const monthKey = `${shown.year}-${shown.month}`
  const move = useCalendarItemMove(gridRef, monthKey, reload)

  const endSelection = useCallback(() => {
    selecting.current = null
    setSelection(null)
  }, [])

  useEffect(() => {
    endSelection()
    setHover(null)
  }, [monthKey, endSelection])
  useEffect(() => setHover(null), [popover, selection, move.preview])

  useEffect(() => {
    const clearHover = () => setHover(null)
    const onMouseUp = () => {
      const current = selecting.current
      if (!current) return
      endSelection()
      if (!current.range) return
      ignoreClick.current = true
      setPopover({ date: current.range[0], rangeEnd: current.range[1], entry: null, anchor: current.lastRect! })
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      clearHover()
      if (selecting.current) endSelection()
    }
    window.addEventListener('resize', clearHover)
    window.addEventListener('scroll', clearHover, true)
    window.addEventListener('blur', clearHover)
    window.addEventListener('keydown', onKeyDown)
    window.addEventListener('mouseup', onMouseUp)
    return () => {
      window.removeEventListener('resize', clearHover)
      window.removeEventListener('scroll', clearHover, true)
      window.removeEventListener('blur', clearHover)
      window.removeEventListener('keydown', onKeyDown)
      window.removeEventListener('mouseup', onMouseUp)
    }
  }, [endSelection])

  const step = (n: number) => setShown((now) => addMonths(now.year, now.month, n))
  const isMovable = (entry: CalendarEntry) =>
    entry.todoItemId !== undefined ||
    (entry.sourceId.startsWith('google:') && canMoveGoogleEvent(entry, ownedCalendarIds.has(entry.calendarId || 'primary')))
  const inRange = (date: string) => selection?.range !== null && selection !== null && date >= selection.range[0] && date <= selection.range[1]
  const dropDate = move.preview && !move.preview.saving ? move.preview.date : null

  const cellClass = (cell: MonthGridCell) => {
    const classes = ['home-calendar-cell']
    if (!cell.inMonth) classes.push('outside')
    if (cell.date === today) classes.push('today')
    if (entriesByDate.get(cell.date)?.some((entry) => entry.sourceId === 'holiday:kr')) classes.push('holiday')
    else if (cell.weekday === 0) classes.push('sun')
    else if (cell.weekday === 6) classes.push('sat')
    if (inRange(cell.date)) classes.push('drag-range')
    if (dropDate === cell.date) classes.push('item-drop-target')
    return classes.join(' ')
  }

  const title = (
    <>
      <CalendarDays size={15} />
      캘린더
    </>
  )
  const gridClasses = ['home-calendar-grid']
  if (selection || move.preview) gridClasses.push('dragging')
  if (selection) gridClasses.push('selecting-dates')

  return (
    <section className="home-section home-calendar">
      {onTitleClick ? (
        <button type="button" className="home-section-title" onClick={onTitleClick}>
          {title}
        </button>
      ) : (
        <h3 className="home-section-title">{title}</h3>
      )}
      <div className="home-calendar-head">
        <button type="button" className="home-calendar-nav" title="이전 달" aria-label="이전 달" onClick={() => step(-1)}>
          <ChevronLeft size={16} />
        </button>
        <span className="home-calendar-title">
          {`${shown.year}년 ${shown.month}월`}
        </span>
        <button type="button" className="home-calendar-nav" title="다음 달" aria-label="다음 달" onClick={() => step(1)}>
          <ChevronRight size={16} />
        </button>
        <button
          type="button"
          className="home-calendar-today"
          onClick={() => setShown({ year: Number(today.slice(0, 4)), month: Number(today.slice(5, 7)) })}
        >
          오늘
        </button>
      </div>
      {move.error && (
        <div className="home-calendar-error" role="alert">
          {move.error}
        </div>
      )}
      <div ref={gridRef} className={gridClasses.join(' ')}>
        <div className="home-calendar-weekdays">
          {DAY_LABEL.map((label, index) => (
            <div key={label} className={`home-calendar-weekday${index === 0 ? ' sun' : index === 6 ? ' sat' : ''}`}>
              {label}
            </div>
          ))}
        </div>
        {weeks.map((week, weekIndex) => {
          const dates = week.map((cell) => cell.date)
          const layout = buildWeekLayoutFitting(dates, entriesByDate, barHeight)
          return (
            <div key={dates[0]} className="home-calendar-week">
              {week.map((cell) => (
                <button
                  key={cell.date}
                  type="button"
                  className={cellClass(cell)}
                  data-calendar-date={cell.date}
                  onMouseDown={(event) => {
                    if (event.button !== 0) return
                    event.preventDefault()
                    pressedOpenDay.current = popover !== null && popover.date === cell.date && popover.rangeEnd === null
                    selecting.current = { anchor: cell.date, range: null, lastRect: null }
                    setSelection(selecting.current)
                  }}
                  onMouseEnter={(event) => {
                    const current = selecting.current
                    if (!current || (cell.date === current.anchor && !current.range)) return
                    const sorted = [current.anchor, cell.date].sort() as [string, string]
                    selecting.current = { ...current, range: sorted, lastRect: cellAnchor(event.currentTarget) }
                    setSelection(selecting.current)
                  }}
                  onClick={(event) => {
                    if (ignoreClick.current) {
                      ignoreClick.current = false
                      return
                    }
                    if (pressedOpenDay.current) {
                      pressedOpenDay.current = false
                      return
                    }
                    setPopover({ date: cell.date, rangeEnd: null, entry: null, anchor: cellAnchor(event.currentTarget) })
                  }}
                >
                  <span className="home-calendar-day">{cell.day}</span>
                </button>
              ))}
              <div ref={weekIndex === 0 ? firstBars : undefined} className="home-calendar-week-bars">
                {layout.segments.map((segment) => {
                  const key = calendarItemKey(segment.event)
                  return (
                    <CalendarItem
                      key={segment.key}
                      segment={segment}
                      dates={dates}
                      hoverKey={`${dates[0]}:${segment.key}`}
                      movable={isMovable(segment.event)}
                      busy={move.busyKey === key}
                      saving={move.busyKey === key && move.preview?.saving === true}
                      onHover={setHover}
                      onOpen={(entry, anchor) => setPopover({ date: entry.date, rangeEnd: null, entry, anchor })}
                      onMoveStart={move.start}
                    />
                  )
                })}
                {layout.overflowByCol.map((count, col) =>
                  count > 0 ? (
                    <div key={`more-${col}`} className="home-calendar-bar-more" style={{ gridColumn: col + 1, gridRow: layout.maxLanes + 1 }}>
                      +{count}
                    </div>
                  ) : null,
                )}
              </div>
            </div>
          )
        })}
      </div>
      {hover && !move.preview && !selection && move.busyKey === null && <CalendarHoverCard target={hover} />}
      {move.preview && <CalendarMoveNote preview={move.preview} />}
      {popover?.entry?.todoItemId !== undefined ? (
        <CalendarTodoPopover
          key={popover.entry.todoItemId}
          itemId={popover.entry.todoItemId}
          anchor={popover.anchor}
          onClose={() => setPopover(null)}
          onChanged={reload}
        />
      ) : (
        popover && (
          <CalendarDayPopover
            key={`${popover.date}:${popover.rangeEnd}`}
            date={popover.date}
            rangeEnd={popover.rangeEnd}
            initialEvent={popover.entry}
            onOpenTodo={(entry) => setPopover({ ...popover, entry })}
            events={entriesByDate.get(popover.date) ?? []}
            anchor={popover.anchor}
            canEdit={googleConnected}
            onClose={() => setPopover(null)}
            onChanged={reload}
          />
        )
      )}
    </section>
  )
}
