/// The open cards' share of the panel's row window: a card's head is one row and each of its
/// entries another, so a window-high list draws a window of entries, not of whole cards.
import type { TodoCardView } from '../../data/todos/todoViews'

/// Rows the open cards take when every entry is drawn.
export function cardListRows(cards: readonly TodoCardView[]): number {
  return cards.reduce((rows, view) => rows + 1 + view.items.length, 0)
}

/// The cards to draw for the first `rows` rows, each with how many of its entries come within them.
export function cardsWithinRows(cards: readonly TodoCardView[], rows: number): { view: TodoCardView; entries: number }[] {
  const drawn: { view: TodoCardView; entries: number }[] = []
  let left = rows
  for (const view of cards) {
    if (left <= 0) break
    const entries = Math.min(view.items.length, left - 1)
    drawn.push({ view, entries })
    left -= 1 + entries
  }
  return drawn
}
