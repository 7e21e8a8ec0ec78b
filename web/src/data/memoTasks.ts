/// Task boxes inside a memo. A memo is markdown, not a checklist: a tick rewrites only the mark and
/// the completion comment of its own line, so headings, tables, links and blank lines stay as written.
import { DONE_COMMENT_ANY_RE, formatChecklistCompletedAt } from './checklist'

// A task list item as the renderer draws a box for it: a list marker (inside any quotes), a bracketed
// mark and white space after it.
const TASK_LINE_RE = /^((?:[ \t]*>)*[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+\[)([ xX])(\][ \t])/
const LIST_LINE_RE = /^(?:[ \t]*>)*[ \t]*(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/
const FENCE_RE = /^(?:[ \t]*>)*[ \t]{0,3}(`{3,}|~{3,})/
const CODE_INDENT_RE = /^(?:[ \t]*>)*(?: {4}|\t)/

interface TaskLine {
  /// Index of the line in the content split at line feeds.
  line: number
  checked: boolean
}

function taskLines(lines: readonly string[]): TaskLine[] {
  const tasks: TaskLine[] = []
  let fence: string | null = null
  let inList = false
  lines.forEach((raw, index) => {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw
    const opening = FENCE_RE.exec(line)
    if (fence !== null) {
      if (opening && opening[1][0] === fence[0] && opening[1].length >= fence.length) fence = null
      return
    }
    if (opening) {
      fence = opening[1]
      return
    }
    if (line.trim() === '') return
    // Deep indentation outside a list is a code block, whose brackets are text.
    if (!inList && CODE_INDENT_RE.test(line)) return
    const task = TASK_LINE_RE.exec(line)
    if (task) tasks.push({ line: index, checked: task[2] !== ' ' })
    inList = LIST_LINE_RE.test(line) || (inList && /^\s/.test(line))
  })
  return tasks
}

/// Whether each task box of the memo is ticked, in the order the rendered memo shows them.
export function memoTaskMarks(content: string): boolean[] {
  return taskLines(content.split('\n')).map((task) => task.checked)
}

/// The memo with its task box number `index` ticked or unticked; a tick stamps the line with a
/// completion comment, an untick removes it. Every other byte stays. Unchanged for an unknown index.
export function toggleMemoTask(content: string, index: number, now: Date = new Date()): string {
  const lines = content.split('\n')
  const task = taskLines(lines)[index]
  if (!task) return content
  const raw = lines[task.line]
  const ending = raw.endsWith('\r') ? '\r' : ''
  const line = raw.slice(0, raw.length - ending.length)
  const marked = line.replace(TASK_LINE_RE, (_whole, head: string, _mark: string, tail: string) => head + (task.checked ? ' ' : 'x') + tail)
  const unstamped = marked.replace(DONE_COMMENT_ANY_RE, '')
  const stamped = task.checked ? unstamped : `${unstamped} <!--done:${formatChecklistCompletedAt(now)}-->`
  lines[task.line] = stamped + ending
  return lines.join('\n')
}
