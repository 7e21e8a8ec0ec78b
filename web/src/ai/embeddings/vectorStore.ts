/// The chunk vectors of every indexed card, held in memory as typed arrays: read from the database
/// once, then kept in step by the index's own writes, so a search never parses stored JSON again.
import { getDb } from '../../data/db'

/// One card's chunk vectors with their lengths, so scoring a chunk costs one dot product.
export interface CardVectors {
  chunks: Float32Array[]
  norms: Float64Array
}

const PAGE_ROWS = 500

let vectors: Map<number, CardVectors> | null = null
let loading: Promise<Map<number, CardVectors>> | null = null
// Writes made while the first read runs, applied over what it read (null: the card was dropped).
const writesDuringLoad = new Map<number, CardVectors | null>()

function norm(vector: Float32Array): number {
  let sum = 0
  for (let i = 0; i < vector.length; i++) sum += vector[i] * vector[i]
  return Math.sqrt(sum)
}

/// Pairs the vectors with their lengths.
export function cardVectors(chunks: Float32Array[]): CardVectors {
  return { chunks, norms: Float64Array.from(chunks, norm) }
}

async function readAll(): Promise<Map<number, CardVectors>> {
  const db = await getDb()
  const byCard = new Map<number, Float32Array[]>()
  // Pages keep each answer of the bridge small; the key order makes every page pick up after the last.
  let after: [number, number] = [-1, -1]
  for (;;) {
    const rows = await db.select<{ item_id: number; chunk_idx: number; embedding: string }>(
      'SELECT item_id, chunk_idx, embedding FROM item_embeddings WHERE (item_id, chunk_idx) > (?, ?) ORDER BY item_id, chunk_idx LIMIT ?',
      [after[0], after[1], PAGE_ROWS],
    )
    for (const row of rows) {
      const list = byCard.get(row.item_id) ?? []
      list.push(Float32Array.from(JSON.parse(row.embedding) as number[]))
      byCard.set(row.item_id, list)
    }
    if (rows.length < PAGE_ROWS) break
    const last = rows[rows.length - 1]
    after = [last.item_id, last.chunk_idx]
  }
  const loaded = new Map<number, CardVectors>()
  for (const [id, chunks] of byCard) loaded.set(id, cardVectors(chunks))
  return loaded
}

/// Every card's vectors; the first call reads them from the database.
export function allCardVectors(): Promise<Map<number, CardVectors>> {
  if (vectors) return Promise.resolve(vectors)
  loading ??= readAll().then(
    (loaded) => {
      for (const [id, written] of writesDuringLoad) {
        if (written) loaded.set(id, written)
        else loaded.delete(id)
      }
      writesDuringLoad.clear()
      vectors = loaded
      loading = null
      return loaded
    },
    (error: unknown) => {
      loading = null
      throw error
    },
  )
  return loading
}

/// Records the card's new vectors (an empty list for a card with nothing to embed).
export function putCardVectors(itemId: number, chunks: Float32Array[]): void {
  const entry = cardVectors(chunks)
  if (vectors) vectors.set(itemId, entry)
  else if (loading) writesDuringLoad.set(itemId, entry)
}

/// Forgets the card's vectors.
export function dropCardVectors(itemId: number): void {
  if (vectors) vectors.delete(itemId)
  else if (loading) writesDuringLoad.set(itemId, null)
}

/// Forgets everything read, so the next search reads the database again (tests, a reset index).
export function forgetCardVectors(): void {
  vectors = null
  loading = null
  writesDuringLoad.clear()
}
