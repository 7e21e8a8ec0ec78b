/// The timeline under an answer: streamed texts and result cards in arrival order, and the grouping
/// of lookup cards for display.
import type { ResultCard } from './chatTool'

export type TimelinePhase = 'pending' | 'process' | 'answer'

export type TimelineEntry =
  | { type: 'text'; id: string; content: string; phase: TimelinePhase }
  | { type: 'card'; id: string; card: ResultCard; step?: number }

export type TimelineCardEntry = Extract<TimelineEntry, { type: 'card' }>

export type TimelineDisplayItem =
  | { type: 'lookup-group'; id: string; entries: TimelineCardEntry[]; step: number | undefined }
  | { type: 'entry'; entry: TimelineEntry }

/// A markdown link to "note://" and a card id: label in group 1, id in group 2. As in markdown, the
/// label may hold escaped brackets and balanced ones (two deep), so a title like "[할일] 보고서" fits.
export const CARD_LINK_RE = /\[((?:\\.|[^[\]\\]|\[(?:\\.|[^[\]\\]|\[(?:\\.|[^[\]\\])*\])*\])*)\]\(note:\/\/(\d+)\)/g

/// The text appended to the entry of that stream, or a new pending entry; an empty text changes nothing.
export function appendTimelineText(timeline: TimelineEntry[], streamId: string, text: string): TimelineEntry[] {
  if (!text) return timeline
  const at = timeline.findIndex((entry) => entry.type === 'text' && entry.id === streamId)
  if (at < 0) return [...timeline, { type: 'text', id: streamId, content: text, phase: 'pending' }]
  return timeline.map((entry, index) => (index === at && entry.type === 'text' ? { ...entry, content: entry.content + text } : entry))
}

export function completeTimelineText(timeline: TimelineEntry[], streamId: string, phase: TimelinePhase): TimelineEntry[] {
  return timeline.map((entry) => (entry.type === 'text' && entry.id === streamId ? { ...entry, phase } : entry))
}

export function appendTimelineCard(timeline: TimelineEntry[], id: string, card: ResultCard, step?: number): TimelineEntry[] {
  return [...timeline, step === undefined ? { type: 'card', id, card } : { type: 'card', id, card, step }]
}

export function timelineCards(timeline: readonly TimelineEntry[]): ResultCard[] {
  return timeline.flatMap((entry) => (entry.type === 'card' ? [entry.card] : []))
}

/// The answer texts joined; narration and pending text are left out.
export function timelineAnswer(timeline: readonly TimelineEntry[]): string {
  return timeline.map((entry) => (entry.type === 'text' && entry.phase === 'answer' ? entry.content : '')).join('')
}

function isLookupCard(entry: TimelineEntry): entry is TimelineCardEntry {
  return entry.type === 'card' && (entry.card.kind === 'search' || entry.card.kind === 'rows')
}

function listLength(value: unknown): number {
  return Array.isArray(value) ? value.length : 0
}

/// How many results the group's cards hold: hits and linked cards of searches, rows of lists.
export function timelineLookupResultCount(entries: readonly TimelineEntry[]): number {
  let count = 0
  for (const entry of entries) {
    if (entry.type !== 'card') continue
    if (entry.card.kind === 'search') count += listLength(entry.card.data.items) + listLength(entry.card.data.related)
    else if (entry.card.kind === 'rows') count += entry.card.rows.length
  }
  return count
}

/// The user's toggle when there was one; else open while the live answer looks at the group's step.
export function timelineLookupIsOpen(explicit: boolean | undefined, step: number | undefined, liveStep: number | null, isLive: boolean): boolean {
  if (explicit !== undefined) return explicit
  return isLive && step !== undefined && step === liveStep
}

/// Consecutive lookup cards of one step form a group; everything else stands alone.
export function groupTimelineLookups(entries: readonly TimelineEntry[]): TimelineDisplayItem[] {
  const items: TimelineDisplayItem[] = []
  for (const entry of entries) {
    const last = items[items.length - 1]
    if (isLookupCard(entry)) {
      if (last?.type === 'lookup-group' && last.step === entry.step) last.entries.push(entry)
      else items.push({ type: 'lookup-group', id: entry.id, entries: [entry], step: entry.step })
    } else {
      items.push({ type: 'entry', entry })
    }
  }
  return items
}

/// The text with every note link replaced by its label, for copying.
export function stripCardLinks(text: string): string {
  return text.replace(CARD_LINK_RE, (_, label: string) => label.replace(/\\([[\]\\])/g, '$1'))
}
