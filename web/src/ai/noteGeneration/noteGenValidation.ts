/// Checks of what the AI answers for titles, todo lists and events: every value validated and cut
/// to fixed limits before a preview shows it.
import type { GeneratedTodoList } from '../../data/ports/assistantServices'
import { eventEndAfterStart, type GeneratedEvent } from '../eventTimes'

export const MAX_TODO_ITEMS = 20
export const MAX_EVENTS = 10

const OPENING_QUOTES = new Set(['"', "'", '「', '『'])
const CLOSING_QUOTES = new Set(['"', "'", '」', '』'])

/// The first line of the answer, without one pair of surrounding quotes or brackets.
export function sanitizeGeneratedTitle(text: string): string {
  let line = (text.trim().split(/\r?\n/)[0] ?? '').trim()
  if (line && OPENING_QUOTES.has(line[0])) line = line.slice(1)
  if (line && CLOSING_QUOTES.has(line[line.length - 1])) line = line.slice(0, -1)
  return line.trim()
}

/// The todo list of an answer: distinct trimmed texts, at most 20; throws when none is left.
export function normalizeTodoGen(value: unknown): GeneratedTodoList {
  const answer = typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {}
  const items: string[] = []
  for (const entry of Array.isArray(answer.items) ? answer.items : []) {
    const text = typeof entry === 'string' ? entry.trim() : ''
    if (text && !items.includes(text)) items.push(text)
    if (items.length === MAX_TODO_ITEMS) break
  }
  if (items.length === 0) throw new Error('할 일을 추출하지 못했습니다')
  const title = typeof answer.title === 'string' ? answer.title.trim() : ''
  return { title: title || items[0], items }
}

const pad2 = (n: number) => String(n).padStart(2, '0')

/// "YYYY-MM-DD" of a real calendar date, re-padded; null otherwise.
export function validDate(text: unknown): string | null {
  const match = typeof text === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.trim()) : null
  if (!match) return null
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])]
  const at = new Date(Date.UTC(year, month - 1, day))
  if (at.getUTCFullYear() !== year || at.getUTCMonth() !== month - 1 || at.getUTCDate() !== day) return null
  return `${match[1]}-${pad2(month)}-${pad2(day)}`
}

/// "HH:MM" zero-padded, for hours up to 23 and minutes up to 59; null otherwise.
export function validTime(text: unknown): string | null {
  const match = typeof text === 'string' ? /^(\d{1,2}):(\d{2})$/.exec(text.trim()) : null
  if (!match) return null
  const hour = Number(match[1])
  const minute = Number(match[2])
  if (hour > 23 || minute > 59) return null
  return `${pad2(hour)}:${match[2]}`
}

/// One event of an answer, or null when it has no title, no real date or an unreadable start.
export function normalizeEventGen(value: unknown): GeneratedEvent | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null
  const entry = value as Record<string, unknown>
  if (entry.found === false) return null
  const title = typeof entry.title === 'string' ? entry.title.trim() : ''
  const date = validDate(entry.date)
  if (!title || !date) return null
  const startText = typeof entry.start === 'string' ? entry.start.trim() : ''
  const start = startText ? validTime(startText) : null
  if (startText && !start) return null
  const end = start ? (validTime(entry.end) ?? eventEndAfterStart(start)) : validTime(entry.end)
  const location = typeof entry.location === 'string' ? entry.location.trim() : ''
  return { title, date, start, end: start ? end : null, location }
}

/// The valid events of an answer, at most `MAX_EVENTS`, in order.
export function normalizeEventGenList(value: unknown): GeneratedEvent[] {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return []
  const answer = value as Record<string, unknown>
  if (answer.found === false) return []
  const entries = Array.isArray(answer.events) ? answer.events : [answer]
  const events: GeneratedEvent[] = []
  for (const entry of entries) {
    const event = normalizeEventGen(entry)
    if (event) events.push(event)
    if (events.length === MAX_EVENTS) break
  }
  return events
}
