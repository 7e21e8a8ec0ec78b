/// The card editor's list edits that are not in the checklist format itself: the add field's text
/// and the grip's insertion arithmetic.
import { formatChecklistCompletedAt, type ChecklistEntry } from '../../data/checklist'

/// Lines trimmed, blank lines dropped, the rest joined by line breaks.
export function normaliseEntryText(text: string): string {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .join('\n')
}

/// The text as a new open entry stamped with its creation time, or null when the text is blank.
export function newOpenEntry(text: string, now: Date = new Date()): ChecklistEntry | null {
  const normalised = normaliseEntryText(text)
  return normalised ? { checked: false, text: normalised, created: formatChecklistCompletedAt(now) } : null
}

/// The list with the text as a new open entry at the top, or null when the text is blank.
export function addEntryOnTop(
  entries: KeyedEntry[],
  text: string,
  counter: { next: number },
  now: Date = new Date(),
): KeyedEntry[] | null {
  const entry = newOpenEntry(text, now)
  return entry ? [{ ...entry, key: `c${counter.next++}` }, ...entries] : null
}

/// Where a dragged row would go: the index of the first row whose middle lies below the pointer.
export function insertPosition(rowMiddles: readonly number[], pointerY: number): number {
  const index = rowMiddles.findIndex((middle) => middle > pointerY)
  return index === -1 ? rowMiddles.length : index
}

/// The index the entry moves to when dropped at the insert position.
export function dropTarget(source: number, insert: number): number {
  return insert > source ? insert - 1 : insert
}

/// Whether the insert position would change the order (right before or after itself does not).
export function movesEntry(source: number, insert: number): boolean {
  return insert !== source && insert !== source + 1
}

/// A checklist entry with the key its row keeps while it is edited.
export type KeyedEntry = ChecklistEntry & { key: string }

/// Gives each entry a key from the counter ("c" and a running number).
export function keyEntries(entries: ChecklistEntry[], counter: { next: number }): KeyedEntry[] {
  return entries.map((entry) => ({ ...entry, key: `c${counter.next++}` }))
}

/// The entries without their keys, as the checklist format writes them.
export function unkeyed(entries: readonly KeyedEntry[]): ChecklistEntry[] {
  return entries.map(({ key: _key, ...entry }) => entry)
}
