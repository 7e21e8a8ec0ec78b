/// The embeddings index: every card embedded as overlapping chunks, brought up to date lazily before
/// each search by meaning and in the background after an edit; cards ranked by their best chunk.
import { getDb } from '../../data/db'
import { nowIso } from '../../data/localTime'
import type { SemanticHit } from '../../data/ports/searchServices'
import { cardKind } from '../../data/rows/rowMappers'
import { cosineWithNorms } from './cosine'
import { generateEmbeddings } from './embeddingClient'
import { chunkText, itemDocument, itemHash, type IndexedCard } from './itemDocument'
import { allCardVectors, cardVectors, dropCardVectors, putCardVectors } from './vectorStore'

export const MIN_SCORE = 0.45
export const REINDEX_DELAY_MS = 1500

type CardRow = Omit<SemanticHit, 'score'>

const CARD_SELECT =
  'SELECT i.id, i.project_id, i.kind, i.title, i.content, i.hidden, i.created_at, i.updated_at, p.name AS project_name ' +
  'FROM project_items i JOIN projects p ON p.id = i.project_id'

function toCardRow(row: Record<string, unknown>): CardRow {
  return {
    id: Number(row.id),
    project_id: Number(row.project_id),
    kind: cardKind(row.kind),
    title: String(row.title ?? ''),
    content: String(row.content ?? ''),
    hidden: Boolean(row.hidden),
    created_at: String(row.created_at ?? ''),
    updated_at: String(row.updated_at ?? ''),
    project_name: String(row.project_name ?? ''),
  }
}

async function deleteCardEntries(itemId: number): Promise<void> {
  const db = await getDb()
  await db.execute('DELETE FROM item_embeddings WHERE item_id = ?', [itemId])
  await db.execute('DELETE FROM item_rag_index WHERE item_id = ?', [itemId])
  dropCardVectors(itemId)
}

/// Embeds the card again unless its hash is the stored one. A failed embedding leaves the card without
/// vectors and with its old hash, so the next pass tries again.
async function indexRow(card: IndexedCard, storedHash: string | undefined): Promise<void> {
  const hash = itemHash(card)
  if (hash === storedHash) return
  const chunks = chunkText(itemDocument(card))
  const db = await getDb()
  await db.execute('DELETE FROM item_embeddings WHERE item_id = ?', [card.id])
  dropCardVectors(card.id)
  const vectors = await generateEmbeddings(chunks)
  for (const [index, vector] of vectors.entries()) {
    await db.execute('INSERT INTO item_embeddings (item_id, chunk_idx, embedding) VALUES (?, ?, ?)', [card.id, index, JSON.stringify(Array.from(vector))])
  }
  putCardVectors(card.id, vectors)
  await db.execute(
    'INSERT INTO item_rag_index (item_id, content_hash, chunk_count, indexed_at) VALUES (?, ?, ?, ?) ' +
      'ON CONFLICT(item_id) DO UPDATE SET content_hash = excluded.content_hash, chunk_count = excluded.chunk_count, indexed_at = excluded.indexed_at',
    [card.id, hash, chunks.length, nowIso()],
  )
}

async function storedHashes(): Promise<Map<number, string>> {
  const db = await getDb()
  const rows = await db.select<{ item_id: number; content_hash: string }>('SELECT item_id, content_hash FROM item_rag_index')
  return new Map(rows.map((row) => [Number(row.item_id), String(row.content_hash)]))
}

/// Brings the whole index up to date and answers the cards as read, by id.
async function syncCards(): Promise<Map<number, CardRow>> {
  const db = await getDb()
  const cards = (await db.select(`${CARD_SELECT} ORDER BY i.id`)).map(toCardRow)
  const byId = new Map(cards.map((card) => [card.id, card]))
  const hashes = await storedHashes()
  for (const id of hashes.keys()) if (!byId.has(id)) await deleteCardEntries(id)
  // Vectors of cards that never got an index row (an interrupted pass) go too.
  await db.execute('DELETE FROM item_embeddings WHERE item_id NOT IN (SELECT id FROM project_items)')
  for (const card of cards) await indexRow(card, hashes.get(card.id))
  return byId
}

/// Brings the whole index up to date; unchanged cards cost only their hash.
export async function syncItemIndex(): Promise<void> {
  await syncCards()
}

/// Brings one card's entries up to date; a card that no longer exists loses them.
export async function reindexItem(itemId: number): Promise<void> {
  const db = await getDb()
  const [row] = await db.select(`${CARD_SELECT} WHERE i.id = ?`, [itemId])
  if (!row) return deleteCardEntries(itemId)
  const [stored] = await db.select<{ content_hash: string }>('SELECT content_hash FROM item_rag_index WHERE item_id = ?', [itemId])
  await indexRow(toCardRow(row), stored?.content_hash)
}

const pending = new Set<number>()
let timer: ReturnType<typeof setTimeout> | null = null
let draining = false

async function drain(): Promise<void> {
  if (draining) return
  draining = true
  try {
    for (let next = pending.values().next(); !next.done; next = pending.values().next()) {
      pending.delete(next.value)
      try {
        await reindexItem(next.value)
      } catch (error) {
        console.warn('[rag] 닫힘 재임베딩 실패 (다음 검색 때 보정):', error)
      }
    }
  } finally {
    draining = false
  }
}

/// Re-indexes the card in the background 1.5 s after the last request; one card at a time.
export function queueItemReindex(itemId: number): void {
  pending.add(itemId)
  if (timer !== null) clearTimeout(timer)
  timer = setTimeout(() => {
    timer = null
    void drain()
  }, REINDEX_DELAY_MS)
}

/// Cards whose best chunk is at least `MIN_SCORE` similar to the query (rounded to 4 places), best
/// first. Brings the index up to date first, which may embed many cards; throws `EmbeddingError`.
export async function searchItemsSemantic(query: string, limit = 10): Promise<SemanticHit[]> {
  const cards = await syncCards()
  const [queryVector] = await generateEmbeddings([query])
  const queryEntry = cardVectors([queryVector])
  const queryNorm = queryEntry.norms[0]
  const scored: { id: number; score: number }[] = []
  for (const [id, entry] of await allCardVectors()) {
    let best = -Infinity
    for (let chunk = 0; chunk < entry.chunks.length; chunk++) {
      best = Math.max(best, cosineWithNorms(queryVector, queryNorm, entry.chunks[chunk], entry.norms[chunk]))
    }
    const score = Math.round(best * 10_000) / 10_000
    if (score >= MIN_SCORE) scored.push({ id, score })
  }
  scored.sort((a, b) => b.score - a.score)
  const hits: SemanticHit[] = []
  for (const { id, score } of scored) {
    const card = cards.get(id)
    if (card) hits.push({ ...card, score })
    if (hits.length >= limit) break
  }
  return hits
}
