/// Today's mail, events and finished tasks for the daily report, and the short labels its digests use.
import { formatDateIso, formatTimeHm } from '../../data/localTime'
import { selectedCalendars } from './calendarSelection'
import { listGmailMessages, type GmailSummary } from './gmailApi'
import { GoogleAuthError, getGoogleConnection } from './googleAuth'
import { listCalendarEvents, type GoogleEvent } from './googleCalendarApi'
import { listGoogleTaskLists, listGoogleTasks, type GoogleTask } from './googleTasksApi'

export const MAIL_LIMIT = 50

export interface TodayMail {
  received: GmailSummary[]
  sent: GmailSummary[]
  truncated: boolean
}

export interface TodayCalendar {
  calendarCount: number
  groups: { calendar: { id: string; title: string; color: string }; events: GoogleEvent[] }[]
}

export interface TodayTaskEntry {
  key: string
  source: '구글 할일' | '앱 할일'
  title: string
  listTitle: string
  notes: string
  due: string
  completedAt: string
}

export async function requireConnection(): Promise<void> {
  if (!(await getGoogleConnection()).connected) {
    throw new GoogleAuthError('구글 계정이 연결되어 있지 않습니다. 구글연동 탭에서 연결하세요.')
  }
}

/// The day's local midnight and the next one.
export function dayBounds(day: Date): { from: Date; to: Date } {
  return { from: new Date(day.getFullYear(), day.getMonth(), day.getDate()), to: new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1) }
}

export function todayTimeRange(day: Date): { timeMin: string; timeMax: string } {
  const { from, to } = dayBounds(day)
  return { timeMin: from.toISOString(), timeMax: to.toISOString() }
}

/// Gmail reads "after:YYYY/MM/DD" at midnight in its own zone, which misses a morning east of it;
/// epoch seconds bound the user's local day exactly.
export function gmailTodayQuery(day: Date): string {
  const { from, to } = dayBounds(day)
  return `after:${Math.floor(from.getTime() / 1000)} before:${Math.floor(to.getTime() / 1000)}`
}

function newestFirst(mails: GmailSummary[]): GmailSummary[] {
  const time = (mail: GmailSummary) => {
    const at = Date.parse(mail.date)
    return Number.isNaN(at) ? -Infinity : at
  }
  return [...mails].sort((a, b) => time(b) - time(a))
}

export async function fetchTodayMail(day: Date = new Date()): Promise<TodayMail> {
  await requireConnection()
  const query = gmailTodayQuery(day)
  const [received, sent] = await Promise.all([
    listGmailMessages({ q: `in:inbox ${query}`, maxResults: MAIL_LIMIT }),
    listGmailMessages({ q: `in:sent ${query}`, maxResults: MAIL_LIMIT }),
  ])
  return { received: newestFirst(received), sent: newestFirst(sent), truncated: received.length >= MAIL_LIMIT || sent.length >= MAIL_LIMIT }
}

export async function fetchTodayCalendar(day: Date = new Date()): Promise<TodayCalendar> {
  await requireConnection()
  const calendars = await selectedCalendars()
  if (calendars.length === 0) return { calendarCount: 0, groups: [] }
  const range = todayTimeRange(day)
  const lists = await Promise.all(calendars.map((calendar) => listCalendarEvents({ calendarId: calendar.id, ...range })))
  return {
    calendarCount: calendars.length,
    groups: calendars.flatMap((calendar, index) => (lists[index].length ? [{ calendar, events: lists[index] }] : [])),
  }
}

export function isTodayTimestamp(text: string, day: Date): boolean {
  if (!text) return false
  const at = new Date(text)
  return !Number.isNaN(at.getTime()) && formatDateIso(at) === formatDateIso(day)
}

export function isCompletedToday(task: GoogleTask, day: Date): boolean {
  return task.completed && isTodayTimestamp(task.completedAt, day)
}

export async function fetchTodayTasks(day: Date = new Date()): Promise<TodayTaskEntry[]> {
  await requireConnection()
  const lists = await listGoogleTaskLists()
  const updatedMin = dayBounds(day).from.toISOString()
  const perList = await Promise.all(
    lists.map((list) => listGoogleTasks({ taskListId: list.id, showCompleted: true, showHidden: true, updatedMin })),
  )
  return lists.flatMap((list, index) =>
    perList[index]
      .filter((task) => isCompletedToday(task, day))
      .map((task) => ({
        key: `google:${list.id}:${task.id}`,
        source: '구글 할일' as const,
        title: task.title || '(제목 없음)',
        listTitle: list.title,
        notes: task.notes,
        due: task.due,
        completedAt: task.completedAt,
      })),
  )
}

export function dueDateLabel(text: string): string {
  return /^\d{4}-\d{2}-\d{2}/.test(text) ? text.slice(0, 10) : ''
}

export function timeLabel(text: string): string {
  const at = new Date(text)
  return text && !Number.isNaN(at.getTime()) ? formatTimeHm(at) : text.trim()
}

export function eventTimeLabel(event: GoogleEvent): string {
  if (event.allDay) return '종일'
  const start = new Date(event.start)
  if (!event.start || Number.isNaN(start.getTime())) return ''
  const end = new Date(event.end)
  return formatTimeHm(start) + (event.end && !Number.isNaN(end.getTime()) ? `~${formatTimeHm(end)}` : '')
}

/// The display name of `"Name" <address>`, else the whole text.
export function mailPersonLabel(sender: string): string {
  const match = /^\s*"?([^"<]*?)"?\s*<[^>]*>\s*$/.exec(sender)
  const name = match?.[1].trim()
  return name ? name : sender.trim()
}
