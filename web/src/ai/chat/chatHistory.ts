/// The part of a conversation that goes to the model with a turn.
import type { ChatMessage } from '../chatRequest'
import type { ChatMessageRecord } from './conversationStore'
import { timelineCards } from './timeline'

/// Messages of history sent per turn, the new user message included.
export const MAX_SENT = 10

function carriesOptions(message: ChatMessageRecord): boolean {
  return message.role === 'assistant' && timelineCards(message.timeline).some((card) => card.kind === 'options')
}

/// The last ten messages as chat messages. Messages with an options card are left out before
/// counting, so a turn of choices never pushes real context out of the window.
export function historyForModel(messages: readonly ChatMessageRecord[]): ChatMessage[] {
  return messages
    .filter((message) => !carriesOptions(message))
    .slice(-MAX_SENT)
    .map((message) => ({ role: message.role, content: message.content }))
}
