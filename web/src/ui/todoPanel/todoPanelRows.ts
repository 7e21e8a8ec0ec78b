/// The open cards' share of the panel's row window: a card's head is one row and each of its
/// entries another, so a window-high list draws a window of entries, not of whole cards.
import { checklistHead } from '../../data/checklist'
import type { ItemObject } from '../../data/rows/rowMappers'

// Counted without building the entries: only the cards drawn need them.
const entryCount = (card: ItemObject): number => checklistHead(card.content, 0).total

/// Rows the open cards take when every entry is drawn.
export function cardListRows(cards: readonly ItemObject[]): number {
  return cards.reduce((rows, card) => rows + 1 + entryCount(card), 0)
}

/// The cards to draw for the first `rows` rows, each with how many of its entries come within them.
export function cardsWithinRows(cards: readonly ItemObject[], rows: number): { card: ItemObject; entries: number }[] {
  const drawn: { card: ItemObject; entries: number }[] = []
  let left = rows
  for (const card of cards) {
    if (left <= 0) break
    const entries = Math.min(entryCount(card), left - 1)
    drawn.push({ card, entries })
    left -= 1 + entries
  }
  return drawn
}
