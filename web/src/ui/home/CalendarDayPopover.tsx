/// One day of the home calendar: its holidays, calendar todos and Google events, floating next to
/// the clicked cell and drawn into the document body.
import { ListTodo, X } from 'lucide-react'
import { useEffect, useRef } from 'react'
import { createPortal } from 'react-dom'
import { formatTodoCalendarTitle } from '../../data/todos/calendarTodos'
import { HOLIDAY_SOURCE } from '../../integrations/google/calendarModel'
import { formatDateLabel, formatEventRange } from '../../integrations/google/eventTime'
import type { AnchorRect } from './calendarGeometry'
import type { CalendarEntry } from './weekLayout'

export interface CalendarDayPopoverProps {
  date: string
  rangeEnd: string | null
  initialEvent: CalendarEntry | null
  onOpenTodo(entry: CalendarEntry): void
  events: CalendarEntry[]
  anchor: AnchorRect
  canEdit: boolean
  onClose(): void
  onChanged(): void
}

/// Fixed below the anchor, kept inside the window.
export function popoverPlacement(anchor: AnchorRect): { top: number; left: number } {
  return {
    top: Math.min(anchor.bottom + 4, Math.max(8, window.innerHeight - 380)),
    left: Math.min(anchor.left, Math.max(8, window.innerWidth - 300)),
  }
}

/// Closes on a mouse press outside the element and on Escape.
export function useDismiss(element: React.RefObject<HTMLElement | null>, onClose: () => void): void {
  const close = useRef(onClose)
  close.current = onClose
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (element.current && !element.current.contains(event.target as Node)) close.current()
    }
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && close.current()
    document.addEventListener('mousedown', onPress)
    document.addEventListener('keydown', onKey)
    return () => {
      document.removeEventListener('mousedown', onPress)
      document.removeEventListener('keydown', onKey)
    }
  }, [element])
}

// FIXME: Creating, editing and deleting Google events (the event form, writable calendars and the
// confirmation dialogs) join with the Google calendar actions; until then `canEdit`, `rangeEnd`,
// `initialEvent` and `onChanged` have nothing to act on.
export function CalendarDayPopover({ date, onOpenTodo, events, anchor, onClose }: CalendarDayPopoverProps) {
  const box = useRef<HTMLDivElement>(null)
  useDismiss(box, onClose)
  const holidays = events.filter((entry) => entry.sourceId === HOLIDAY_SOURCE)
  const todos = events.filter((entry) => entry.todoItemId !== undefined)
  const google = events.filter((entry) => entry.sourceId.startsWith('google:'))
  return createPortal(
    <div ref={box} className="calendar-day-popover" role="dialog" aria-label={formatDateLabel(date)} style={popoverPlacement(anchor)}>
      <div className="calendar-day-head">
        <span>{formatDateLabel(date)}</span>
        <button type="button" className="calendar-day-action" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      {holidays.map((entry) => (
        <div key={entry.title} className="calendar-day-holiday">
          {entry.title}
        </div>
      ))}
      {holidays.length + todos.length + google.length === 0 && <div className="home-empty">일정이 없습니다.</div>}
      {todos.map((entry) => (
        <div key={entry.sourceId} className="calendar-day-row">
          <span className="calendar-day-todo-icon" title="할일">
            <ListTodo size={14} />
          </span>
          <button type="button" className="calendar-day-title" onClick={() => onOpenTodo(entry)}>
            {formatTodoCalendarTitle(entry.title, entry.completed === true)}
          </button>
          <span className="calendar-day-time">마감</span>
        </div>
      ))}
      {google.map((entry) => (
        <div key={`${entry.calendarId}:${entry.eventId}`} className="calendar-day-row">
          <span className="calendar-day-dot" style={{ '--bar-color': entry.color } as React.CSSProperties} />
          <span className="calendar-day-title">{entry.title}</span>
          <span className="calendar-day-time">
            {formatEventRange({ start: entry.start ?? '', end: entry.end ?? '', allDay: entry.allDay === true })}
            {entry.recurringEventId ? ' · 반복' : ''}
          </span>
        </div>
      ))}
    </div>,
    document.body,
  )
}
