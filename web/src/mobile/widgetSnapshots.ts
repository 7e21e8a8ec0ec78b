/// Keeps the phones' home-screen widgets in step: rebuilds the snapshot after data or calendar
/// changes and when the app is left, and hands it to the shell. Only the phone shells take one.
import { googleCalendar } from '../data/ports/googleCalendar'
import { getFavoriteItems, getRecentMemos, getRemainingTodos } from '../data/rows/dashboardQueries'
import { IS_IOS } from '../data/runtime'
import { invoke } from '../host/invoke'
import { onCalendarDataChanged } from '../integrations/google/calendarCache'
import { addMonths, gridYears, monthGrid, todayIso, type MonthGridCell } from '../integrations/google/calendarModel'
import { loadGoogleEvents } from '../ui/home/googleEvents'
import { getHolidays } from '../integrations/holidays'
import { onRemoteChange } from '../ui/onRemoteChange'
import { buildWidgetSnapshot, MEMO_CAP, TODO_CAP, type SnapshotEvent } from './widgetSnapshot'

/// Quiet time after the last change before a rebuild.
export const REFRESH_DEBOUNCE_MS = 1200

interface DeliveryBridge {
  update(json: string): void | Promise<void>
}

function bridge(): DeliveryBridge | null {
  const widgets = window.lnWidgets
  if (widgets?.update) return { update: (json) => widgets.update!(json) }
  if (IS_IOS) {
    return {
      update: (json) =>
        invoke('widget_update', { json }).then(
          () => undefined,
          (error: unknown) => console.warn('[위젯] iOS 스냅샷 전달 실패:', error),
        ),
    }
  }
  return null
}

async function gridEvents(grid: MonthGridCell[]): Promise<SnapshotEvent[]> {
  const connection = await googleCalendar.current.getGoogleConnection()
  if (!connection.connected) return []
  const calendars = await googleCalendar.current.selectedCalendars()
  if (calendars.length === 0) return []
  const { cached, revalidate } = await loadGoogleEvents(grid, calendars, connection.email)
  if (!revalidate) return cached ?? []
  return revalidate.catch(() => cached ?? [])
}

async function fetchEvents(grids: MonthGridCell[][]): Promise<SnapshotEvent[]> {
  const events: SnapshotEvent[] = []
  for (const grid of grids) events.push(...(await gridEvents(grid)))
  return events
}

/// Builds one snapshot from the current data and delivers it; nothing without a bridge.
export async function refreshNow(): Promise<void> {
  const target = bridge()
  if (!target) return
  const today = todayIso()
  const year = Number(today.slice(0, 4))
  const month = Number(today.slice(5, 7))
  const next = addMonths(year, month, 1)
  const gridA = monthGrid(year, month)
  const gridB = monthGrid(next.year, next.month)
  const years = gridYears([...gridA, ...gridB])
  const [events, holidayMaps, todos, memos, favorites] = await Promise.all([
    fetchEvents([gridA, gridB]).catch((error: unknown) => {
      console.warn('[위젯] 일정 수집 실패:', error)
      return []
    }),
    Promise.all(years.map(getHolidays)).catch(() => []),
    getRemainingTodos(TODO_CAP).catch(() => []),
    getRecentMemos(MEMO_CAP).catch(() => []),
    getFavoriteItems().catch(() => []),
  ])
  const holidays = new Map(holidayMaps.flatMap((map) => [...map]))
  const snapshot = buildWidgetSnapshot({ today, monthYear: year, monthMonth: month, monthCells: gridA, events, holidays, todos, memos, favorites })
  await target.update(JSON.stringify(snapshot))
}

/// Starts the rebuilds; answers the stop function. Without a bridge nothing starts.
export function initWidgetSnapshots(): () => void {
  if (!bridge()) return () => undefined
  let running = false
  let again = false
  const run = () => {
    if (running) {
      again = true
      return
    }
    running = true
    refreshNow()
      .catch((error: unknown) => console.warn('[위젯] 스냅샷 갱신 실패:', error))
      .finally(() => {
        running = false
        if (!again) return
        again = false
        run()
      })
  }
  let timer: ReturnType<typeof setTimeout> | null = null
  const debounced = () => {
    if (timer) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      run()
    }, REFRESH_DEBOUNCE_MS)
  }
  const onVisibility = () => document.visibilityState === 'hidden' && run()

  run()
  const stopRemote = onRemoteChange(debounced)
  const stopCalendar = onCalendarDataChanged(debounced)
  document.addEventListener('visibilitychange', onVisibility)
  return () => {
    if (timer) clearTimeout(timer)
    stopRemote()
    stopCalendar()
    document.removeEventListener('visibilitychange', onVisibility)
  }
}
