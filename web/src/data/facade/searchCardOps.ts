/// The search cards attached to a card, and their side file in the vault.
import { getDb } from '../db'
import { localSecondsText } from '../localTime'
import { getItemById } from '../rows/queries'
import { mapCardRow, text, type Row, type SearchCardObject } from '../rows/rowMappers'
import { safeVault, writeItemCards } from '../vaultWriter'
import { notFound } from '../dataError'

export interface SearchCardInput {
  keyword?: string
  title?: string
  summary?: string
  query?: string
  sources?: unknown[]
}

export async function getItemSearchCards(itemId: number): Promise<{ cards: SearchCardObject[]; count: number }> {
  const db = await getDb()
  const cards = (await db.select<Row>('SELECT * FROM project_item_search_cards WHERE item_id = ? ORDER BY id', [itemId])).map(mapCardRow)
  return { cards, count: cards.length }
}

/// Appends the cards in order and rewrites the card's search-card file.
export async function saveItemSearchCards(itemId: number, cards: SearchCardInput[]): Promise<{ cards: SearchCardObject[]; count: number }> {
  if (!(await getItemById(itemId))) throw notFound(`Item ${itemId}`)
  const db = await getDb()
  for (const card of cards) {
    await db.execute('INSERT INTO project_item_search_cards (item_id, keyword, title, summary, query, sources, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)', [
      itemId,
      text(card.keyword),
      text(card.title),
      text(card.summary),
      text(card.query),
      JSON.stringify(Array.isArray(card.sources) ? card.sources : []),
      localSecondsText(new Date()),
    ])
  }
  await safeVault(() => writeItemCards(itemId))
  return getItemSearchCards(itemId)
}

export async function deleteItemSearchCard(itemId: number, cardId: number): Promise<void> {
  const db = await getDb()
  const result = await db.execute('DELETE FROM project_item_search_cards WHERE item_id = ? AND id = ?', [itemId, cardId])
  if (result.rowsAffected === 0) throw notFound(`Search card ${cardId}`)
  await safeVault(() => writeItemCards(itemId))
}
