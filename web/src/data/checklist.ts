/// The checklist text of todo cards: markdown task lines with their dates in HTML comments.
import { formatDateIso, formatTimeHm, pad2 } from './localTime'

export interface ChecklistEntry {
  checked: boolean
  text: string
  completedAt?: string
  due?: string
  created?: string
}

export const CHECKBOX_RE = /^\s*(?:[-*]\s*)?\[([ xX])\]\s?(.*)$/
// Lines are split at line feeds only: the text of a task may hold a lone CR or a line separator.
const TASK_LINE_RE = new RegExp(CHECKBOX_RE.source, 's')
const META_COMMENT_RE = /\s*<!--(due|created|done):([^>]+)-->/g
export const DONE_COMMENT_ANY_RE = /[ \t]*<!--done:[^>]*-->/g
const BULLET_RE = /^\s*[-*]\s+/
const NON_BLANK_RE = /\S/
const LEADING_SPACE_RE = /^\s/

function splitItemMeta(rest: string): { text: string; due?: string; created?: string; done?: string } {
  const meta: { due?: string; created?: string; done?: string } = {}
  const text = rest
    .replace(META_COMMENT_RE, (_whole, word: 'due' | 'created' | 'done', value: string) => {
      if (value.trim()) meta[word] = value.trim()
      return ''
    })
    .trimEnd()
  return { text, ...meta }
}

/// The entries of a checklist text, one per task line; the list is flat. Lines may end in CRLF (a
/// file written on another system); the entries are written back with line feeds.
export function parseChecklist(content: string): ChecklistEntry[] {
  return checklistHead(content, Infinity).entries
}

/// The first `limit` entries of a checklist text, with the counts of all its entries and of the
/// checked ones; entries past the limit are counted without being built.
export function checklistHead(content: string, limit: number): { entries: ChecklistEntry[]; total: number; done: number } {
  const entries: ChecklistEntry[] = []
  let total = 0
  let done = 0
  for (let at = 0; at <= content.length; ) {
    const end = content.indexOf('\n', at)
    const raw = content.slice(at, end < 0 ? content.length : end)
    at = end < 0 ? content.length + 1 : end + 1
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw
    if (!NON_BLANK_RE.test(line)) continue
    const task = TASK_LINE_RE.exec(line)
    if (!task && LEADING_SPACE_RE.test(line) && total > 0) {
      if (total <= limit) entries[entries.length - 1].text += '\n' + line.trim()
      continue
    }
    total += 1
    const checked = task !== null && task[1] !== ' '
    if (checked) done += 1
    // Past the limit entries are only counted: a text of megabytes is read in one quick pass.
    if (total > limit) continue
    if (task) {
      const { text, due, created, done: doneAt } = splitItemMeta(task[2])
      const entry: ChecklistEntry = { checked, text }
      if (due) entry.due = due
      if (created) entry.created = created
      if (checked && doneAt) entry.completedAt = doneAt
      entries.push(entry)
    } else {
      entries.push({ checked: false, text: line.replace(BULLET_RE, '').trim() })
    }
  }
  return { entries, total, done }
}

function serializeItem(entry: ChecklistEntry): string {
  const [first, ...more] = entry.text.split('\n')
  const meta: string[] = []
  if (entry.due) meta.push(`<!--due:${entry.due}-->`)
  if (entry.created) meta.push(`<!--created:${entry.created}-->`)
  if (entry.checked && entry.completedAt) meta.push(`<!--done:${entry.completedAt}-->`)
  const line = `- [${entry.checked ? 'x' : ' '}] ${first}${meta.length ? ' ' + meta.join(' ') : ''}`
  return [line, ...more.map((continuation) => '  ' + continuation)].join('\n')
}

/// The checklist text of the entries, joined by line feeds, no line feed after the last.
export function serializeChecklist(entries: ChecklistEntry[]): string {
  return entries.map(serializeItem).join('\n')
}

/// A new list with the entry's `checked` flipped; a checked entry is stamped with `now`. Other
/// members of the entries (a view's keys) are kept.
export function toggleChecklistItem<T extends ChecklistEntry>(entries: T[], index: number, now: Date = new Date()): T[] {
  if (index < 0 || index >= entries.length) return entries
  return entries.map((entry, i) => {
    if (i !== index) return entry
    if (entry.checked) {
      const { completedAt: _dropped, ...open } = entry
      return { ...open, checked: false } as T
    }
    return { ...entry, checked: true, completedAt: formatChecklistCompletedAt(now) }
  })
}

/// A new list with the entry moved, or the same list when the move is not possible.
export function moveChecklistItem<T extends ChecklistEntry>(entries: T[], from: number, to: number): T[] {
  if (from === to || from < 0 || to < 0 || from >= entries.length || to >= entries.length) return entries
  const copy = entries.slice()
  const [moved] = copy.splice(from, 1)
  copy.splice(to, 0, moved)
  return copy
}

/// The first line of the first entry's text, or an empty text.
export function firstChecklistLine(content: string): string {
  const [first] = checklistHead(content, 1).entries
  return first ? first.text.split('\n')[0] : ''
}

/// The label shown for a card: its title, a todo's first line, else "(제목 없음)".
export function itemDisplayLabel(card: { title?: string | null; kind?: string | null; content?: string | null }): string {
  const title = (card.title ?? '').trim()
  if (title) return title
  if (card.kind === 'todo') {
    const first = firstChecklistLine(card.content ?? '')
    if (first) return first
  }
  return '(제목 없음)'
}

/// True when there is at least one entry and every entry is checked.
export function allChecked(entries: ChecklistEntry[]): boolean {
  return entries.length > 0 && entries.every((entry) => entry.checked)
}

/// A todo's patch for its entries now: the content and `completed`, since a todo is done exactly
/// when every entry is ticked. Given the card's flag as known, `completed` comes only when it changes.
export function checklistPatch(entries: ChecklistEntry[], wasCompleted?: boolean): { content: string; completed?: boolean } {
  const content = serializeChecklist(entries)
  const done = allChecked(entries)
  return done === wasCompleted ? { content } : { content, completed: done }
}

/// The text without completion comments; due and created comments stay.
export function stripDoneComments(text: string): string {
  return text.replace(DONE_COMMENT_ANY_RE, '')
}

/// Local YYYY-MM-DDTHH:MM:SS.
export function formatChecklistCompletedAt(date: Date): string {
  return `${formatDateIso(date)}T${formatTimeHm(date)}:${pad2(date.getSeconds())}`
}

/// HH:MM for a stamp of today, MM-DD HH:MM otherwise; a stamp of another form unchanged.
export function formatChecklistCompletedLabel(stamp: string, now: Date = new Date()): string {
  const match = /^(\d{4}-(\d{2}-\d{2}))T(\d{2}:\d{2})/.exec(stamp)
  if (!match) return stamp
  return match[1] === formatDateIso(now) ? match[3] : `${match[2]} ${match[3]}`
}
