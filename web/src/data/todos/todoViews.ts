/// How todo cards and their checklist entries are shown in lists: views, sorting and entry texts.
import { itemDisplayLabel, parseChecklist } from '../checklist'
import type { ItemObject } from '../rows/rowMappers'

/// One checklist entry of a folder's todo card.
export interface TodoItemView {
  /// Position in the card's checklist (not in the sorted list).
  index: number
  text: string
  title: string
  detail: string
  checked: boolean
  due: string | null
  created: string | null
}

export interface TodoCardView {
  item: ItemObject
  title: string
  items: TodoItemView[]
}

/// What the compose form hands over: the title is trimmed and never empty, the detail as typed.
export interface SubmittedTodo {
  title: string
  detail: string
  due: string | null
  showOnCalendar: boolean
}

/// Entry fields as the forms give them.
export interface EntryInput {
  title: string
  detail: string
  due: string | null
}

interface Sortable {
  due?: string | null
  created?: string | null
}

/// Earlier due date first, dated before undated, then the newer creation first (missing last).
export function compareByDueThenCreated(a: Sortable, b: Sortable): number {
  const aDue = a.due || ''
  const bDue = b.due || ''
  if (aDue && bDue && aDue !== bDue) return aDue < bDue ? -1 : 1
  if (aDue && !bDue) return -1
  if (!aDue && bDue) return 1
  const aCreated = a.created ?? ''
  const bCreated = b.created ?? ''
  if (aCreated === bCreated) return 0
  return aCreated > bCreated ? -1 : 1
}

const itemSortKey = (item: ItemObject): Sortable => ({ due: item.due_date, created: item.created_at })

/// Todo items in list order; ties keep their order.
export function sortTodoItems(items: ItemObject[]): ItemObject[] {
  return items.slice().sort((a, b) => compareByDueThenCreated(itemSortKey(a), itemSortKey(b)))
}

/// Trimmed title and detail on two lines; either alone when the other is empty.
export function composeEntryText(title: string, detail: string): string {
  return [title.trim(), detail.trim()].filter(Boolean).join('\n')
}

/// The reverse of `composeEntryText` for editing: the first line is the title.
export function splitEntryText(text: string): { title: string; detail: string } {
  const at = text.indexOf('\n')
  return at < 0 ? { title: text, detail: '' } : { title: text.slice(0, at), detail: text.slice(at + 1) }
}

/// The card with its entries sorted for the list.
export function toCardView(item: ItemObject): TodoCardView {
  const items = parseChecklist(item.content).map((entry, index): TodoItemView => ({
    index,
    text: entry.text,
    ...splitEntryText(entry.text),
    checked: entry.checked,
    due: entry.due ?? null,
    created: entry.created ?? null,
  }))
  items.sort(compareByDueThenCreated)
  return { item, title: itemDisplayLabel({ title: item.title, kind: 'todo', content: item.content }), items }
}
