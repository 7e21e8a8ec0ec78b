/// What a card shows of its item: checklist progress and its creation date.
import { CHECKBOX_RE, parseChecklist, type ChecklistEntry } from '../../data/checklist'

/// The checklist entries of content that holds task lines, else null (the content is markdown).
export function cardChecklist(content: string): ChecklistEntry[] | null {
  if (!content.split('\n').some((line) => CHECKBOX_RE.test(line))) return null
  return parseChecklist(content)
}

export function checklistProgress(entries: ChecklistEntry[] | null): { done: number; total: number } {
  const list = entries ?? []
  return { done: list.filter((entry) => entry.checked).length, total: list.length }
}

/// YYYY-MM-DD from the first ten characters when they have that form, else empty.
export function formatCreated(stamp: string | null | undefined): string {
  const head = (stamp ?? '').slice(0, 10)
  return /^\d{4}-\d{2}-\d{2}$/.test(head) ? head : ''
}
