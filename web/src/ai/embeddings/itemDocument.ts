/// What of a card is embedded: its indexed text, cut into overlapping chunks, and the hash that tells
/// whether it changed since it was last embedded.
import { sha256Hex } from '../../data/vaultNames'

export const CHUNK_SIZE = 1000
export const CHUNK_OVERLAP = 200

export interface IndexedCard {
  id: number
  title: string
  content: string
  project_name: string
}

/// "[folder] title", a line break and the content, trimmed.
export function itemDocument(card: IndexedCard): string {
  return `[${card.project_name}] ${card.title}\n${card.content}`.trim()
}

/// Lowercase hex SHA-256 of folder name, title and content: any of them changing re-embeds the card.
export function itemHash(card: IndexedCard): string {
  return sha256Hex(`${card.project_name}\n${card.title}\n${card.content}`)
}

/// Chunks of 1,000 characters, each starting 800 after the previous, until one reaches the end.
export function chunkText(text: string): string[] {
  const trimmed = text.trim()
  if (!trimmed) return []
  const chunks: string[] = []
  for (let start = 0; ; start += CHUNK_SIZE - CHUNK_OVERLAP) {
    chunks.push(trimmed.slice(start, start + CHUNK_SIZE))
    if (start + CHUNK_SIZE >= trimmed.length) return chunks
  }
}
