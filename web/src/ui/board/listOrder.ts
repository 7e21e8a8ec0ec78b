/// The board's list order: cards sorted by creation, update or title, and frozen while editors are
/// open so that editing never moves a row. It also deals the cards' colours.
import type { ItemObject } from '../../data/api'
import { dbTimeToMs } from '../../data/vaultTime'
import { STACK_SORT_KEY } from './boardConstants'

export type ListSort = 'created' | 'updated' | 'title'

export interface FrozenOrder {
  sort: ListSort
  ids: number[]
}

/// The stored sort; anything unknown reads as "created".
export function readListSort(): ListSort {
  let stored: string | null = null
  try {
    stored = localStorage.getItem(STACK_SORT_KEY)
  } catch {
    // Unreadable storage: the default.
  }
  return stored === 'updated' || stored === 'title' ? stored : 'created'
}

export function saveListSort(sort: ListSort): void {
  try {
    localStorage.setItem(STACK_SORT_KEY, sort)
  } catch {
    // The order still applies for this run.
  }
}

// Stored times come in two forms ("YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DDTHH:MM:SS.ffffff"), which do
// not compare as text: both are read as instants. Unreadable ones go last.
const instantOf = (text: string | null) => dbTimeToMs(text) ?? Number.NEGATIVE_INFINITY

/// The time a row shows and sorts by.
export const listTimeOf = (item: ItemObject, sort: ListSort) => (sort === 'updated' ? (item.updated_at ?? item.created_at) : item.created_at)

const collator = new Intl.Collator('ko')

export function sortListItems(items: readonly ItemObject[], sort: ListSort): ItemObject[] {
  const byIdDesc = (a: ItemObject, b: ItemObject) => b.id - a.id
  if (sort === 'title') return [...items].sort((a, b) => collator.compare(a.title ?? '', b.title ?? '') || byIdDesc(a, b))
  const keyed = items.map((item) => ({ item, at: instantOf(listTimeOf(item, sort)) }))
  keyed.sort((a, b) => (a.at === b.at ? byIdDesc(a.item, b.item) : b.at > a.at ? 1 : -1))
  return keyed.map(({ item }) => item)
}

/// The order to show: the sorted one while no editor is open or the sort changed; otherwise the
/// frozen one, with cards new to it in front (in the host's order) and vanished cards skipped.
export function listOrder(items: readonly ItemObject[], sort: ListSort, editorsOpen: boolean, frozen: FrozenOrder | null): { order: ItemObject[]; frozen: FrozenOrder } {
  if (!editorsOpen || frozen === null || frozen.sort !== sort) {
    const order = sortListItems(items, sort)
    return { order, frozen: { sort, ids: order.map((item) => item.id) } }
  }
  const byId = new Map(items.map((item) => [item.id, item]))
  const known = new Set(frozen.ids)
  const order = [...items.filter((item) => !known.has(item.id)), ...frozen.ids.flatMap((id) => byId.get(id) ?? [])]
  return { order, frozen: { sort, ids: order.map((item) => item.id) } }
}
