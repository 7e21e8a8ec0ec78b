/// Dragging a calendar todo or an own Google event to another day. Under 5 px it stays a click;
/// after a real move the click that follows is swallowed. One move is saved at a time.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react'
import { errorText } from '../../data/errorText'
import { googleCalendar } from '../../data/ports/googleCalendar'
import { moveCalendarTodo } from '../../data/todos/calendarTodos'
import { invalidateCalendarCache } from '../../integrations/google/calendarCache'
import { calendarDayDelta, calendarItemKey } from '../../integrations/google/calendarModel'
import { dateAt } from './calendarGeometry'
import type { CalendarEntry } from './weekLayout'

export const MOVE_THRESHOLD_PX = 5

export interface MovePreview {
  entry: CalendarEntry
  /// The day under the pointer (the target while saving), or null outside the grid.
  date: string | null
  x: number
  y: number
  saving: boolean
}

interface Candidate {
  entry: CalendarEntry
  from: string
  pointerId: number
  x: number
  y: number
  active: boolean
}

export interface CalendarItemMove {
  preview: MovePreview | null
  busyKey: string | null
  error: string
  start(entry: CalendarEntry, event: ReactPointerEvent, date?: string): void
}

async function storeMove(entry: CalendarEntry, from: string, to: string): Promise<void> {
  if (entry.todoItemId !== undefined) {
    await moveCalendarTodo(entry.todoItemId, entry.date, to)
    return
  }
  if (!entry.eventId || !entry.start || !entry.end) return
  try {
    await googleCalendar.current.moveCalendarEvent({
      eventId: entry.eventId,
      calendarId: entry.calendarId || 'primary',
      expectedStart: entry.start,
      expectedEnd: entry.end,
      days: calendarDayDelta(from, to),
    })
  } catch (error) {
    invalidateCalendarCache().catch(() => undefined)
    throw error
  }
}

export function useCalendarItemMove(grid: RefObject<HTMLElement | null>, resetKey: string, onMoved: () => void): CalendarItemMove {
  const [preview, setPreview] = useState<MovePreview | null>(null)
  const [busyKey, setBusyKey] = useState<string | null>(null)
  const [error, setError] = useState('')
  const candidate = useRef<Candidate | null>(null)
  const saving = useRef(false)
  const swallowClick = useRef(false)
  const moved = useRef(onMoved)
  moved.current = onMoved

  const dropCandidate = useCallback(() => {
    if (!candidate.current) return
    candidate.current = null
    swallowClick.current = true
    if (!saving.current) setPreview(null)
  }, [])

  const start = useCallback(
    (entry: CalendarEntry, event: ReactPointerEvent, date?: string) => {
      if (event.pointerType !== 'mouse' || event.button !== 0 || saving.current) return
      const from = date ?? dateAt(grid.current, event.clientX, event.clientY)
      if (!from) return
      setError('')
      candidate.current = { entry, from, pointerId: event.pointerId, x: event.clientX, y: event.clientY, active: false }
    },
    [grid],
  )

  useEffect(() => {
    let alive = true
    const save = async (moving: Candidate, to: string, x: number, y: number) => {
      saving.current = true
      setBusyKey(calendarItemKey(moving.entry))
      setPreview({ entry: moving.entry, date: to, x, y, saving: true })
      try {
        await storeMove(moving.entry, moving.from, to)
      } catch (failure) {
        if (alive) setError(errorText(failure))
      } finally {
        saving.current = false
        if (alive) {
          setPreview(null)
          setBusyKey(null)
          moved.current()
        }
      }
    }
    const onPointerDown = () => {
      swallowClick.current = false
    }
    const onPointerMove = (event: PointerEvent) => {
      const moving = candidate.current
      if (!moving || event.pointerId !== moving.pointerId) return
      if (!moving.active && Math.hypot(event.clientX - moving.x, event.clientY - moving.y) >= MOVE_THRESHOLD_PX) moving.active = true
      if (!moving.active) return
      event.preventDefault()
      setPreview({ entry: moving.entry, date: dateAt(grid.current, event.clientX, event.clientY), x: event.clientX, y: event.clientY, saving: false })
    }
    const onPointerUp = (event: PointerEvent) => {
      const moving = candidate.current
      if (!moving || event.pointerId !== moving.pointerId) return
      candidate.current = null
      if (!moving.active) return
      swallowClick.current = true
      const to = dateAt(grid.current, event.clientX, event.clientY)
      if (!to || to === moving.from) return setPreview(null)
      void save(moving, to, event.clientX, event.clientY)
    }
    const onKeyDown = (event: KeyboardEvent) => event.key === 'Escape' && dropCandidate()
    const onClick = (event: MouseEvent) => {
      if (!swallowClick.current || event.detail === 0) return
      swallowClick.current = false
      event.stopPropagation()
      event.preventDefault()
    }
    window.addEventListener('pointerdown', onPointerDown, true)
    window.addEventListener('pointermove', onPointerMove, { passive: false })
    window.addEventListener('pointerup', onPointerUp)
    window.addEventListener('pointercancel', dropCandidate)
    window.addEventListener('blur', dropCandidate)
    window.addEventListener('keydown', onKeyDown)
    window.addEventListener('click', onClick, true)
    return () => {
      alive = false
      window.removeEventListener('pointerdown', onPointerDown, true)
      window.removeEventListener('pointermove', onPointerMove)
      window.removeEventListener('pointerup', onPointerUp)
      window.removeEventListener('pointercancel', dropCandidate)
      window.removeEventListener('blur', dropCandidate)
      window.removeEventListener('keydown', onKeyDown)
      window.removeEventListener('click', onClick, true)
    }
  }, [grid, dropCandidate])

  useEffect(() => dropCandidate(), [resetKey, dropCandidate])

  return { preview, busyKey, error, start }
}
