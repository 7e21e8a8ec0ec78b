/// One day of the home calendar: its holidays, calendar todos and Google events, floating next to
/// the clicked cell and drawn into the document body.
import { Pencil, Plus, Trash2, ListTodo, X } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { createPortal } from 'react-dom'
import { errorText } from '../../data/errorText'
import { googleCalendar, type GoogleCalendarChoice, type GoogleCalendarEvent } from '../../data/ports/googleCalendar'
import { IS_MOBILE } from '../../data/runtime'
import { formatTodoCalendarTitle } from '../../data/todos/calendarTodos'
import { HOLIDAY_SOURCE } from '../../integrations/google/calendarModel'
import { formatDateLabel, formatEventRange } from '../../integrations/google/eventTime'
import type { AnchorRect } from './calendarGeometry'
import { CalendarEventForm } from './CalendarEventForm'
import { EventConfirmDialog, type ConfirmChoice } from './EventConfirmDialog'
import { buildEventTimes, emptyForm, formFromEvent, validateEventDates, type EventForm } from './eventForm'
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

/// Closes on a mouse press outside the element and on Escape; the handler is told which.
export function useDismiss(element: React.RefObject<HTMLElement | null>, onClose: (reason: 'press' | 'escape') => void): void {
  const close = useRef(onClose)
  close.current = onClose
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (element.current && !element.current.contains(event.target as Node)) close.current('press')
    }
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && close.current('escape')
    document.addEventListener('mousedown', onPress)
    document.addEventListener('keydown', onKey)
    return () => {
      document.removeEventListener('mousedown', onPress)
      document.removeEventListener('keydown', onKey)
    }
  }, [element])
}

type Confirmation = { kind: 'update' } | { kind: 'delete'; entry: CalendarEntry }

const isGoogleEntry = (entry: CalendarEntry) => entry.sourceId.startsWith('google:')

function loadedForm(event: GoogleCalendarEvent, entry: CalendarEntry, date: string): EventForm {
  return formFromEvent(
    { eventId: event.id, calendarId: entry.calendarId, title: event.title, start: event.start, end: event.end, allDay: event.allDay, recurringEventId: event.recurringEventId },
    date,
    event.location ?? '',
  )
}

export function CalendarDayPopover({ date, rangeEnd, initialEvent, onOpenTodo, events, anchor, canEdit, onClose, onChanged }: CalendarDayPopoverProps) {
  const box = useRef<HTMLDivElement>(null)
  const isRange = rangeEnd !== null && rangeEnd !== date
  const [writable, setWritable] = useState<GoogleCalendarChoice[]>([])
  const [form, setForm] = useState<EventForm | null>(() => (canEdit && isRange ? emptyForm('', date, rangeEnd, true) : null))
  const [confirm, setConfirm] = useState<Confirmation | null>(null)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const alive = useRef(true)
  useEffect(() => {
    alive.current = true
    return () => {
      alive.current = false
    }
  }, [])

  useDismiss(box, (reason) => {
    if (confirm) {
      if (reason === 'escape' && !busy) setConfirm(null)
      return
    }
    onClose()
  })

  const primaryId = writable.find((calendar) => calendar.primary)?.id ?? 'primary'
  const isWritable = (calendarId: string | undefined) =>
    writable.some((calendar) => calendar.id === calendarId || (calendarId === 'primary' && calendar.primary === true))
  const isEditable = (entry: CalendarEntry) => canEdit && Boolean(entry.eventId) && entry.locked !== true && isWritable(entry.calendarId)

  // Runs one Google operation with the busy flag and its message on failure.
  const run = async (operation: () => Promise<void>) => {
    setBusy(true)
    setError('')
    try {
      await operation()
    } catch (failure) {
      if (alive.current) setError(errorText(failure))
    } finally {
      if (alive.current) setBusy(false)
    }
  }

  const openEditor = (entry: CalendarEntry) =>
    run(async () => {
      const event = await googleCalendar.current.loadEvent(entry.eventId!, entry.calendarId || 'primary')
      if (event.locked) throw new Error('이 일정은 수정할 수 없습니다.')
      if (alive.current) setForm(loadedForm(event, entry, date))
    })

  useEffect(() => {
    if (!canEdit) return
    let stale = false
    googleCalendar.current.listWritableCalendars().then(
      (calendars) => {
        if (stale) return
        setWritable(calendars)
        const entry = initialEvent
        const writableHere = entry?.calendarId !== undefined && calendars.some((c) => c.id === entry.calendarId || (entry.calendarId === 'primary' && c.primary === true))
        if (entry?.eventId && isGoogleEntry(entry) && writableHere) void openEditor(entry)
      },
      () => undefined,
    )
    return () => {
      stale = true
    }
    // Once per opening: the calendar keys the popover by its date and range.
  }, [])

  const save = () => {
    if (!form) return
    if (!form.title.trim()) return setError('제목을 입력하세요.')
    const problem = validateEventDates(form)
    if (problem) return setError(problem)
    if (form.target) {
      setError('')
      return setConfirm({ kind: 'update' })
    }
    const times = buildEventTimes(form)
    void run(async () => {
      await googleCalendar.current.createEvent({
        title: form.title.trim(),
        ...times,
        calendar: form.calendarId || primaryId,
        location: form.location.trim() || undefined,
      })
      if (!alive.current) return
      setForm(null)
      onChanged()
    })
  }

  const confirmUpdate = () => {
    if (!form?.target) return
    const target = form.target
    void run(async () => {
      try {
        await googleCalendar.current.updateEvent({
          eventId: target.eventId,
          calendarId: target.calendarId || 'primary',
          scope: form.wholeSeries ? 'series' : 'instance',
          title: form.title.trim(),
          ...buildEventTimes(form),
          location: form.location.trim() || undefined,
        })
      } finally {
        if (alive.current) setConfirm(null)
      }
      if (!alive.current) return
      setForm(null)
      onChanged()
    })
  }

  const confirmDelete = (entry: CalendarEntry, scope: 'instance' | 'series') => {
    setConfirm(null)
    void run(async () => {
      await googleCalendar.current.deleteEvent({ eventId: entry.eventId!, calendarId: entry.calendarId || 'primary', scope })
      if (alive.current) onChanged()
    })
  }

  const holidays = events.filter((entry) => entry.sourceId === HOLIDAY_SOURCE)
  const todos = events.filter((entry) => entry.todoItemId !== undefined)
  const google = events.filter(isGoogleEntry)
  const sheet = IS_MOBILE && form !== null

  let dialog: React.ReactNode = null
  if (confirm?.kind === 'delete') {
    const entry = confirm.entry
    const recurring = Boolean(entry.recurringEventId)
    const choices: ConfirmChoice[] = recurring
      ? [
          { label: '이 일정만 삭제', danger: true, onChoose: () => confirmDelete(entry, 'instance') },
          { label: '반복 전체 삭제', danger: true, onChoose: () => confirmDelete(entry, 'series') },
        ]
      : [{ label: '삭제', danger: true, onChoose: () => confirmDelete(entry, 'instance') }]
    const lines = [`'${entry.title}' 일정을 삭제할까요?`, ...(recurring ? ['반복 일정입니다 — 삭제 범위를 선택하세요.'] : [])]
    dialog = <EventConfirmDialog kind="delete" lines={lines} choices={choices} busy={busy} onCancel={() => setConfirm(null)} />
  } else if (confirm?.kind === 'update' && form) {
    const lines = [`'${form.title.trim()}' 일정을 수정할까요?`, ...(form.wholeSeries ? ['반복 일정 전체에 적용됩니다.'] : [])]
    const choices = [{ label: busy ? '저장 중…' : '수정', onChoose: confirmUpdate }]
    dialog = <EventConfirmDialog kind="update" lines={lines} choices={choices} busy={busy} onCancel={() => setConfirm(null)} />
  }

  return createPortal(
    <div
      ref={box}
      className={`calendar-day-popover${sheet ? ' calendar-day-sheet' : ''}`}
      role="dialog"
      aria-label={formatDateLabel(date)}
      style={sheet ? undefined : popoverPlacement(anchor)}
    >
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
        <div key={`${entry.calendarId}:${entry.eventId}`} className="calendar-day-row" data-event-id={entry.eventId}>
          <span className="calendar-day-dot" style={{ '--bar-color': entry.color } as React.CSSProperties} />
          <span className="calendar-day-title">{entry.title}</span>
          <span className="calendar-day-time">
            {formatEventRange({ start: entry.start ?? '', end: entry.end ?? '', allDay: entry.allDay === true })}
            {entry.recurringEventId ? ' · 반복' : ''}
          </span>
          {isEditable(entry) && (
            <>
              <button type="button" className="calendar-day-action" title="수정" aria-label="수정" disabled={busy} onClick={() => void openEditor(entry)}>
                <Pencil size={13} />
              </button>
              <button
                type="button"
                className="calendar-day-action danger"
                title="삭제"
                aria-label="삭제"
                disabled={busy}
                onClick={() => setConfirm({ kind: 'delete', entry })}
              >
                <Trash2 size={13} />
              </button>
            </>
          )}
        </div>
      ))}
      {canEdit && !form && !busy && (
        <button type="button" className="calendar-day-add" onClick={() => setForm(emptyForm(primaryId, date, rangeEnd ?? date, isRange))}>
          <Plus size={13} /> 일정 추가
        </button>
      )}
      {form && (
        <CalendarEventForm
          form={form}
          calendars={writable}
          primaryId={primaryId}
          busy={busy}
          onChange={setForm}
          onCancel={() => setForm(null)}
          onSubmit={save}
        />
      )}
      {error && <div className="calendar-day-error">{error}</div>}
      {dialog}
    </div>,
    document.body,
  )
}
