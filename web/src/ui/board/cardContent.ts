/// What a card shows of its item: checklist progress and its creation date.
import { CHECKBOX_RE, checklistHead, type ChecklistEntry } from '../../data/checklist'

// Finds the lines that may be task lines without splitting the text; each is then checked whole.
const TASK_LINE_START_RE = /^[^\S\n]*(?:[-*][^\S\n]*)?\[[ xX]\]/gm

function hasTaskLine(content: string): boolean {
  const starts = new RegExp(TASK_LINE_START_RE)
  for (let found = starts.exec(content); found; found = starts.exec(content)) {
    // A multiline ^ also matches after a carriage return, which does not start a line here.
    if (found.index > 0 && content[found.index - 1] !== '\n') continue
    const end = content.indexOf('\n', found.index)
    if (CHECKBOX_RE.test(content.slice(found.index, end < 0 ? content.length : end))) return true
  }
  return false
}

export interface CardChecklist {
  /// The entries the card can show.
  entries: ChecklistEntry[]
  done: number
  total: number
}

/// The checklist of content that holds task lines, as far as `shown` entries, else null (the
/// content is markdown).
export function cardChecklist(content: string, shown: number): CardChecklist | null {
  if (!hasTaskLine(content)) return null
  return checklistHead(content, shown)
}

/// YYYY-MM-DD from the first ten characters when they have that form, else empty.
export function formatCreated(stamp: string | null | undefined): string {
  const head = (stamp ?? '').slice(0, 10)
  return /^\d{4}-\d{2}-\d{2}$/.test(head) ? head : ''
}

// The smallest line and glyph a card's content can draw, in canvas units: what a box of a size can
// show is bounded by these, so text past that bound is never on screen.
const MIN_LINE_HEIGHT = 10
const MIN_GLYPH_WIDTH = 3
// A cut moves on to the next space at most this far, so a link or emphasis it falls in stays whole.
const CUT_SLACK = 400
const LINK_DEFINITION_RE = /^ {0,3}\[[^\]]+\]:/

/// How many lines a card of this size can show at most.
export const cardLineBudget = (size: { h: number }): number => Math.ceil(size.h / MIN_LINE_HEIGHT)

/// The start of the content that a card of this size can show (all of it when it fits), with the
/// link definitions of the rest kept, since links above them need them.
export function cardShownText(content: string, size: { w: number; h: number }): string {
  const perLine = Math.ceil(size.w / MIN_GLYPH_WIDTH)
  let rows = cardLineBudget(size)
  let at = 0
  while (at < content.length && rows > 0) {
    const end = content.indexOf('\n', at)
    const lineEnd = end < 0 ? content.length : end
    const needs = Math.max(1, Math.ceil((lineEnd - at) / perLine))
    if (needs > rows) {
      const space = content.slice(at + rows * perLine, Math.min(lineEnd, at + rows * perLine + CUT_SLACK)).search(/\s/)
      at = space < 0 ? Math.min(lineEnd, at + rows * perLine + CUT_SLACK) : at + rows * perLine + space
      break
    }
    rows -= needs
    at = lineEnd + 1
  }
  if (at >= content.length) return content
  return [content.slice(0, at).replace(/\n$/, ''), ...linkDefinitionsFrom(content, at)].join('\n')
}

// The link definition lines of the content from `at` on (the first one starting there). Every
// definition holds "]:", so only the lines around one are read.
function linkDefinitionsFrom(content: string, at: number): string[] {
  const definitions: string[] = []
  for (let colon = content.indexOf(']:', at); colon >= 0; ) {
    const start = Math.max(at, content.lastIndexOf('\n', colon) + 1)
    const newline = content.indexOf('\n', colon)
    const line = content.slice(start, newline < 0 ? content.length : newline)
    if (LINK_DEFINITION_RE.test(line)) definitions.push(line)
    colon = newline < 0 ? -1 : content.indexOf(']:', newline + 1)
  }
  return definitions
}
