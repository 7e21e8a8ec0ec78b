/// One segment of a week: a bar button that opens its entry, shows a hover card and, when movable,
/// starts a move to another day.
import { useRef, type PointerEvent as ReactPointerEvent } from 'react'
import { calendarItemRange } from './calendarItemRange'
import { cellAnchor, type AnchorRect } from './calendarGeometry'
import type { CalendarEntry, WeekSegment } from './weekLayout'

export interface HoverTarget {
  key: string
  segment: WeekSegment
  timeText: string
  x: number
  y: number
  barWidth: number
}

interface CalendarItemProps {
  segment: WeekSegment
  /// The seven dates of the week.
  dates: readonly string[]
  hoverKey: string
  movable: boolean
  busy: boolean
  saving: boolean
  onHover(target: HoverTarget | null): void
  onOpen(entry: CalendarEntry, anchor: AnchorRect): void
  onMoveStart(entry: CalendarEntry, event: ReactPointerEvent, date: string): void
}

export function CalendarItem({ segment, dates, hoverKey, movable, busy, saving, onHover, onOpen, onMoveStart }: CalendarItemProps) {
  const enteredDate = useRef(segment.event.date)
  const timeText = calendarItemRange(segment.event)
  const todo = segment.event.todoItemId !== undefined

  // The column under the pointer on a bar over several days; outside it, the date noted on entering.
  const dateUnder = (element: HTMLElement, x: number, y: number): string => {
    const box = element.getBoundingClientRect()
    if (x < box.left || x > box.right || y < box.top || y > box.bottom || box.width === 0) return enteredDate.current
    const column = Math.min(segment.span - 1, Math.max(0, Math.floor(((x - box.left) / box.width) * segment.span)))
    return dates[segment.startCol + column]
  }

  const hover = (element: HTMLElement, x: number, y: number) =>
    onHover({ key: hoverKey, segment, timeText, x, y, barWidth: element.getBoundingClientRect().width })

  const classes = ['home-calendar-bar']
  if (segment.kind !== 'bar') classes.push(segment.kind)
  if (todo) classes.push('todo')
  if (!segment.roundLeft) classes.push('clip-left')
  if (!segment.roundRight) classes.push('clip-right')
  if (movable) classes.push('movable')
  if (saving) classes.push('saving')

  return (
    <button
      type="button"
      className={classes.join(' ')}
      style={{
        gridColumn: `${segment.startCol + 1} / span ${segment.span}`,
        gridRow: segment.lane + 1,
        ...(segment.color ? { '--bar-color': segment.color } : {}),
      } as React.CSSProperties}
      aria-label={`${segment.title}, ${timeText}`}
      draggable={false}
      onDragStart={(event) => event.preventDefault()}
      onPointerEnter={(event) => {
        if (event.pointerType !== 'mouse' || event.buttons !== 0) return
        enteredDate.current = dateUnder(event.currentTarget, event.clientX, event.clientY)
        hover(event.currentTarget, event.clientX, event.clientY)
      }}
      onPointerMove={(event) => {
        if (event.pointerType === 'mouse' && event.buttons === 0) enteredDate.current = dateUnder(event.currentTarget, event.clientX, event.clientY)
      }}
      onPointerLeave={() => onHover(null)}
      onFocus={(event) => {
        if (!event.currentTarget.matches(':focus-visible')) return
        const box = event.currentTarget.getBoundingClientRect()
        hover(event.currentTarget, box.right, box.bottom)
      }}
      onBlur={() => onHover(null)}
      onClick={(event) => {
        onHover(null)
        if (!busy) onOpen(segment.event, cellAnchor(event.currentTarget))
      }}
      onPointerDown={(event) => {
        if (!movable || busy) return
        onMoveStart(segment.event, event, dateUnder(event.currentTarget, event.clientX, event.clientY))
      }}
    >
      {segment.title}
    </button>
  )
}
