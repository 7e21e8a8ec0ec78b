/// The part of a conversation that goes to the model with a turn.
import type { ChatMessage } from '../chatRequest'
import type { ResultCard } from './chatTool'
import type { ChatMessageRecord } from './conversationStore'
import { timelineCards } from './timeline'
import type { RouterMessage } from './toolRouter'
import { summarizeSearchCards } from './tools/searchDigest'

/// Messages of history sent per turn, the new user message included.
export const MAX_SENT = 10

/// Digests by digest id that arrived after their answer was stored.
export type DigestCache = ReadonlyMap<string, Record<string, string>>

function carriesOptions(message: ChatMessageRecord): boolean {
  return message.role === 'assistant' && timelineCards(message.timeline).some((card) => card.kind === 'options')
}

function withCachedDigests(card: ResultCard, cache: DigestCache): ResultCard {
  if (card.kind !== 'search' || card.data.digests) return card
  const cached = cache.get(String(card.data.digestId ?? ''))
  return cached ? { ...card, data: { ...card.data, digests: cached } } : card
}

// An answer goes with the record of its searches, so a follow-up can use them without searching.
function contentForModel(message: ChatMessageRecord, cache: DigestCache): string {
  if (message.role !== 'assistant') return message.content
  const record = summarizeSearchCards(timelineCards(message.timeline).map((card) => withCachedDigests(card, cache)))
  return record ? `${message.content}\n\n${record}` : message.content
}

/// The last ten messages as chat messages. Messages with an options card are left out before
/// counting, so a turn of choices never pushes real context out of the window.
export function historyForModel(messages: readonly ChatMessageRecord[], digests: DigestCache = new Map()): ChatMessage[] {
  return messages
    .filter((message) => !carriesOptions(message))
    .slice(-MAX_SENT)
    .map((message) => ({ role: message.role, content: contentForModel(message, digests) }))
}

/// The earlier messages as the router reads them: every one but those with an options card.
export function historyForRouter(messages: readonly ChatMessageRecord[]): RouterMessage[] {
  return messages.filter((message) => !carriesOptions(message)).map((message) => ({ role: message.role, content: message.content }))
}
