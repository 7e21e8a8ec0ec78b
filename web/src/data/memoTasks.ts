/// Task boxes inside a memo. A memo is markdown, not a checklist: a tick rewrites only the mark and
/// the completion comment of its own line, so headings, tables, links and blank lines stay as written.
import { checklistPatch, DONE_COMMENT_ANY_RE, formatChecklistCompletedAt, parseChecklist, toggleChecklistItem } from './checklist'

// The line rules, matched in place at a line's start (sticky), so a memo of megabytes is never split.
// A task list item as the renderer draws a box for it: a list marker (inside any quotes), a bracketed
// mark and white space after it.
const TASK_LINE_AT = /(?:[ \t]*>)*[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+\[[ xX]\][ \t]/y
// A list marker ends at white space or at the end of the line (before one carriage return).
const LIST_LINE_AT = /(?:[ \t]*>)*[ \t]*(?:[-*+]|\d{1,9}[.)])(?:[ \t]|(?=\r?\n)|\r?$)/y
const FENCE_AT = /(?:[ \t]*>)*[ \t]{0,3}(`{3,}|~{3,})/y
const CODE_INDENT_AT = /(?:[ \t]*>)*(?: {4}|\t)/y
const BLANK_LINE_AT = /[^\S\n]*(?:\n|$)/y
const SPACE_AT = /\s/y
// The same item with its parts, for rewriting the mark.
const TASK_MARK_RE = /^((?:[ \t]*>)*[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+\[)([ xX])(\][ \t])/
const CLOSE_BRACKET = 0x5d
const MARK_CODES = [0x20, 0x78, 0x58] // " ", "x", "X"

function matchesAt(rule: RegExp, content: string, start: number): boolean {
  rule.lastIndex = start
  return rule.test(content)
}

interface TaskLine {
  /// Offsets of the line in the content, its line feed excluded.
  start: number
  end: number
  checked: boolean
}

// The next place of a text in the content at or after a point, for walking several texts at once.
class Occurrences {
  next = -1
  constructor(
    private readonly content: string,
    private readonly text: string,
    private readonly accept: (at: number) => boolean = () => true,
  ) {
    this.skipTo(0)
  }

  skipTo(from: number) {
    if (this.next >= from) return
    let found = this.content.indexOf(this.text, from)
    while (found >= 0 && !this.accept(found)) found = this.content.indexOf(this.text, found + 1)
    this.next = found < 0 ? Infinity : found
  }
}

// Whether a list is open before the line at `start`, looking back no further than `knownEnd`, where
// it was `knownInList`. Blank lines keep the state, and so do indented lines (a list item's
// continuation, or code when no list is open), so the last line that is neither decides.
function listOpenBefore(content: string, start: number, knownEnd: number, knownInList: boolean): boolean {
  for (let lineEnd = start - 1; lineEnd >= knownEnd; ) {
    const lineStart = lineEnd === 0 ? 0 : content.lastIndexOf('\n', lineEnd - 1) + 1
    lineEnd = lineStart - 1
    if (matchesAt(BLANK_LINE_AT, content, lineStart)) continue
    const list = matchesAt(LIST_LINE_AT, content, lineStart)
    if (list && !matchesAt(CODE_INDENT_AT, content, lineStart)) return true
    if (!list && !matchesAt(SPACE_AT, content, lineStart)) return false
  }
  return knownInList
}

// Only lines holding a bracketed mark or a fence can hold a box or change what counts as code, so
// the scan jumps between them and reads the few lines above one to know whether a list is open.
function taskLines(content: string): TaskLine[] {
  const tasks: TaskLine[] = []
  const marks = new Occurrences(content, '[', (at) => MARK_CODES.includes(content.charCodeAt(at + 1)) && content.charCodeAt(at + 2) === CLOSE_BRACKET)
  const backticks = new Occurrences(content, '```')
  const tildes = new Occurrences(content, '~~~')
  let fence: string | null = null
  let knownEnd = 0
  let knownInList = false
  for (let found = Math.min(marks.next, backticks.next, tildes.next); found < content.length; found = Math.min(marks.next, backticks.next, tildes.next)) {
    const start = found === 0 ? 0 : content.lastIndexOf('\n', found - 1) + 1
    const newline = content.indexOf('\n', found)
    const end = newline < 0 ? content.length : newline
    marks.skipTo(end)
    backticks.skipTo(end)
    tildes.skipTo(end)
    const inList: boolean = fence === null ? listOpenBefore(content, start, knownEnd, knownInList) : knownInList
    let after: boolean = inList
    FENCE_AT.lastIndex = start
    const opening = FENCE_AT.exec(content)
    if (fence !== null) {
      if (opening && opening[1][0] === fence[0] && opening[1].length >= fence.length) fence = null
    } else if (opening) {
      fence = opening[1]
    } else if (!matchesAt(BLANK_LINE_AT, content, start) && (inList || !matchesAt(CODE_INDENT_AT, content, start))) {
      // Deep indentation outside a list is a code block, whose brackets are text.
      if (matchesAt(TASK_LINE_AT, content, start)) tasks.push({ start, end, checked: content[TASK_LINE_AT.lastIndex - 3] !== ' ' })
      after = matchesAt(LIST_LINE_AT, content, start) || (inList && matchesAt(SPACE_AT, content, start))
    }
    knownEnd = end + 1
    knownInList = after
  }
  return tasks
}

/// Whether each task box of the memo is ticked, in the order the rendered memo shows them.
export function memoTaskMarks(content: string): boolean[] {
  return taskLines(content).map((task) => task.checked)
}

export interface TaskProgress {
  done: number
  total: number
}

// Counting reads the whole memo and a board mounts its cards again on every visit, so the counts of
// the last few long memos are kept (a text read back from the vault finds its count by content).
const LONG_MEMO_LENGTH = 64 * 1024
const KEPT_PROGRESS = 8
const keptProgress = new Map<string, TaskProgress>()

/// How many task boxes the memo has and how many of them are ticked.
export function memoTaskProgress(content: string): TaskProgress {
  const long = content.length >= LONG_MEMO_LENGTH
  const kept = long ? keptProgress.get(content) : undefined
  if (kept) return kept
  const tasks = taskLines(content)
  const progress = { done: tasks.filter((task) => task.checked).length, total: tasks.length }
  if (long) {
    if (keptProgress.size >= KEPT_PROGRESS) keptProgress.delete(keptProgress.keys().next().value!)
    keptProgress.set(content, progress)
  }
  return progress
}

/// The memo with its task box number `index` ticked or unticked; a tick stamps the line with a
/// completion comment, an untick removes it. Every other byte stays. Unchanged for an unknown index.
export function toggleMemoTask(content: string, index: number, now: Date = new Date()): string {
  const task = taskLines(content)[index]
  if (!task) return content
  const raw = content.slice(task.start, task.end)
  const ending = raw.endsWith('\r') ? '\r' : ''
  const line = raw.slice(0, raw.length - ending.length)
  const marked = line.replace(TASK_MARK_RE, (_whole, head: string, _mark: string, tail: string) => head + (task.checked ? ' ' : 'x') + tail)
  const unstamped = marked.replace(DONE_COMMENT_ANY_RE, '')
  const stamped = task.checked ? unstamped : `${unstamped} <!--done:${formatChecklistCompletedAt(now)}-->`
  return content.slice(0, task.start) + stamped + ending + content.slice(task.end)
}

/// The patch of a tick on the card's box `index`: a memo's task line, or a todo's entry with the
/// completed flag following its entries. Null when nothing changes.
export function cardTickPatch(
  card: { kind: string; content: string; completed: boolean },
  index: number,
  now: Date = new Date(),
): { content: string; completed?: boolean } | null {
  if (card.kind !== 'todo') {
    const content = toggleMemoTask(card.content, index, now)
    return content === card.content ? null : { content }
  }
  const entries = parseChecklist(card.content)
  if (index < 0 || index >= entries.length) return null
  return checklistPatch(toggleChecklistItem(entries, index, now), card.completed)
}
