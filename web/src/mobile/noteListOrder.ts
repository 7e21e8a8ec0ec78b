/// The order and colours of a folder's cards on the phone; the note screen takes a card's colour
/// from here so that it matches the card's row.
import type { ItemObject } from '../data/api'
import { FOLDER_NAME_COLORS } from '../ui/folderColors'

type Sortable = Pick<ItemObject, 'id' | 'created_at'>

/// Newest first by creation time (compared as text), ties by the larger id first.
export function sortItemsForList<T extends Sortable>(cards: readonly T[]): T[] {
  return [...cards].sort((a, b) => {
    const left = a.created_at ?? ''
    const right = b.created_at ?? ''
    if (left !== right) return left < right ? 1 : -1
    return b.id - a.id
  })
}

export const itemColorAt = (index: number): string => FOLDER_NAME_COLORS[index % FOLDER_NAME_COLORS.length]

/// The colour of the card's row: its place among the cards with the same hidden flag.
export function itemColorOf<T extends Sortable & Pick<ItemObject, 'hidden'>>(cards: readonly T[], card: Pick<T, 'id' | 'hidden'>): string {
  const index = sortItemsForList(cards.filter((other) => other.hidden === card.hidden)).findIndex((other) => other.id === card.id)
  return itemColorAt(Math.max(0, index))
}
