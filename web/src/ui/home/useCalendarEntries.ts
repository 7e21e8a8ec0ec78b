/// Everything the month grid shows, loaded for the shown grid: holidays, Google events, calendar
/// todos and the owned calendar ids, with the reload counter that every change moves.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { googleCalendar } from '../../data/ports/googleCalendar'
import { listCalendarTodos } from '../../data/todos/calendarTodos'
import { onTodoPanelChanged } from '../../data/todos/todoChanges'
import { onCalendarDataChanged } from '../../integrations/google/calendarCache'
import { gridYears, HOLIDAY_SOURCE, type MonthGridCell } from '../../integrations/google/calendarModel'
import { onRemoteChange } from '../onRemoteChange'
import { loadGoogleEvents } from './googleEvents'
import { getHolidays, type HolidayMap } from '../../integrations/holidays'
import type { CalendarEntry } from './weekLayout'

export interface CalendarEntries {
  entriesByDate: Map<string, CalendarEntry[]>
  googleConnected: boolean
  ownedCalendarIds: Set<string>
  /// Loads the Google entries, the todos and the owned ids again.
  reload(): void
}

/// `grid` keeps its identity while the month stays (memoise it by month).
export function useCalendarEntries(grid: MonthGridCell[]): CalendarEntries {
  const [holidays, setHolidays] = useState<HolidayMap>(new Map())
  const [google, setGoogle] = useState<CalendarEntry[]>([])
  const [todos, setTodos] = useState<CalendarEntry[]>([])
  const [googleConnected, setGoogleConnected] = useState(false)
  const [ownedCalendarIds, setOwnedCalendarIds] = useState<Set<string>>(new Set())
  const [counter, setCounter] = useState(0)
  const lastGoogleGrid = useRef<string | null>(null)
  const reload = useCallback(() => setCounter((n) => n + 1), [])
  const first = grid[0].date
  const last = grid[grid.length - 1].date

  useEffect(() => {
    let alive = true
    void Promise.all(gridYears(grid).map(getHolidays)).then((maps) => {
      if (alive) setHolidays(new Map(maps.flatMap((map) => [...map])))
    })
    return () => {
      alive = false
    }
  }, [grid])

  useEffect(() => {
    let alive = true
    const monthChanged = lastGoogleGrid.current !== first
    lastGoogleGrid.current = first
    void (async () => {
      try {
        const connection = await googleCalendar.current.getGoogleConnection()
        if (!alive) return
        setGoogleConnected(connection.connected)
        if (!connection.connected) return setGoogle([])
        const calendars = await googleCalendar.current.selectedCalendars()
        if (!alive) return
        if (calendars.length === 0) return setGoogle([])
        const { cached, revalidate } = await loadGoogleEvents(grid, calendars, connection.email)
        if (!alive) return
        if (cached) setGoogle(cached)
        else if (monthChanged) setGoogle([])
        if (revalidate) {
          const fresh = await revalidate
          if (alive) setGoogle(fresh)
        }
      } catch (error) {
        console.warn('[캘린더] 구글 일정 조회 실패:', error)
      }
    })()
    return () => {
      alive = false
    }
  }, [grid, first, counter])

  useEffect(() => {
    let alive = true
    listCalendarTodos(first, last).then(
      (entries) => alive && setTodos(entries),
      () => alive && setTodos([]),
    )
    return () => {
      alive = false
    }
  }, [first, last, counter])

  useEffect(() => {
    let alive = true
    setOwnedCalendarIds(new Set())
    googleCalendar.current.listOwnedCalendarIds().then(
      (ids) => alive && setOwnedCalendarIds(ids),
      () => undefined,
    )
    return () => {
      alive = false
    }
  }, [counter])

  useEffect(() => {
    const onVisible = () => document.visibilityState === 'visible' && reload()
    document.addEventListener('visibilitychange', onVisible)
    const stops = [onCalendarDataChanged(reload), onTodoPanelChanged(reload), onRemoteChange(reload)]
    return () => {
      document.removeEventListener('visibilitychange', onVisible)
      stops.forEach((stop) => stop())
    }
  }, [reload])

  const entriesByDate = useMemo(() => {
    const map = new Map<string, CalendarEntry[]>()
    const add = (entry: CalendarEntry) => map.set(entry.date, [...(map.get(entry.date) ?? []), entry])
    for (const [date, title] of holidays) add({ date, title, sourceId: HOLIDAY_SOURCE })
    google.forEach(add)
    todos.forEach(add)
    return map
  }, [holidays, google, todos])

  return { entriesByDate, googleConnected, ownedCalendarIds, reload }
}
