/// Todo cards as entries of the home calendar: reading them and moving their due dates.
import { api } from '../api'
import { addDays, calendarDayDelta } from '../calendarDays'
import { firstChecklistLine } from '../checklist'
import { getDb } from '../db'
import { getProjectById } from '../rows/queries'
import type { ItemObject } from '../rows/rowMappers'
import { TODO_CALENDAR_PREFIX } from './todoCalendarSource'
import { notifyTodoPanelChanged } from './todoChanges'
import { isInboxFolderRow } from './todoOps'

export interface CalendarTodoEntry {
  date: string
  title: string
  sourceId: string
  todoItemId: number
  allDay: true
  start: string
  end: string
}

export const TODO_CHANGED_MESSAGE = '할일이 변경되어 캘린더에 표시할 수 없습니다. 목록을 새로 확인해 주세요.'
export const TODO_DUE_MOVED_MESSAGE = '할일의 기한이 변경되었습니다. 새로 표시된 할일을 다시 이동해 주세요.'

function calendarTitle(title: string, content: string): string {
  return title.trim() || firstChecklistLine(content) || '(제목 없음)'
}

/// Open, visible todos shown on the calendar whose due date lies between the two dates inclusive.
export async function listCalendarTodos(from: string, to: string): Promise<CalendarTodoEntry[]> {
  const db = await getDb()
  const rows = await db.select<{ id: number; uid: string; title: string | null; content: string | null; due_date: string }>(
    "SELECT id, uid, title, content, due_date FROM project_items WHERE kind = 'todo' AND completed = 0 AND hidden = 0 " +
      'AND show_on_calendar = 1 AND due_date IS NOT NULL AND due_date >= ? AND due_date <= ? ORDER BY due_date, id',
    [from, to],
  )
  return rows.map((row) => ({
    date: row.due_date,
    title: calendarTitle(row.title ?? '', row.content ?? ''),
    sourceId: TODO_CALENDAR_PREFIX + row.uid,
    todoItemId: row.id,
    allDay: true,
    start: row.due_date,
    end: addDays(row.due_date, 1),
  }))
}

/// The todo behind a calendar entry, refused when it no longer belongs on the calendar.
export async function loadCalendarTodo(itemId: number): Promise<{ item: ItemObject; inbox: boolean }> {
  const item = await api.getProjectItem(itemId)
  if (item.kind !== 'todo' || item.completed || item.hidden || !item.show_on_calendar || !item.due_date) throw new Error(TODO_CHANGED_MESSAGE)
  const folder = await getProjectById(item.project_id)
  if (!folder) throw new Error('할일 폴더를 찾을 수 없습니다.')
  return { item, inbox: isInboxFolderRow(folder) }
}

/// Moves the due date from one day to another; refuses when the due date changed meanwhile.
export async function moveCalendarTodo(itemId: number, from: string, to: string): Promise<ItemObject | null> {
  if (calendarDayDelta(from, to) === 0) return null
  const { item } = await loadCalendarTodo(itemId)
  if (item.due_date !== from) throw new Error(TODO_DUE_MOVED_MESSAGE)
  const moved = await api.updateProjectItem(itemId, { due_date: to })
  notifyTodoPanelChanged()
  return moved
}

export function formatTodoCalendarTitle(title: string, completed: boolean): string {
  return completed ? `${title}(완료)` : title
}
