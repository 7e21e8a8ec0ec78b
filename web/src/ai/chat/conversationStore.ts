/// The chat's conversations in the page's local storage, on this device only: the stored form, its
/// cleaning on load (older single history included) and the write that survives a full storage.
import { sanitizeAttachments, type AttachedRef } from './chatAttachments'
import type { ResultCard } from './chatTool'
import type { TimelineEntry } from './timeline'

export const CONVOS_KEY = 'task_chat_conversations'
export const COMPACT_KEY = 'task_chat_compact'
export const LEGACY_KEY = 'task_chat_messages'
export const MAX_CONVERSATIONS = 30
export const MAX_STORED_MESSAGES = 50
const NEW_TITLE = '새 대화'
const TITLE_CHARS = 30

export type ChatMessageRecord =
  | { role: 'user'; content: string }
  | { role: 'assistant'; content: string; timeline: TimelineEntry[]; pickedQuery?: string }

export interface Conversation {
  id: string
  title: string
  updatedAt: number
  messages: ChatMessageRecord[]
  attachments: AttachedRef[]
}

export interface ConversationStore {
  activeId: string | null
  conversations: Conversation[]
}

type Fields = Record<string, unknown>

const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value)
const PHASES = new Set(['pending', 'process', 'answer'])

/// The valid entries of a stored timeline, or null when the value is not a list.
export function sanitizeTimeline(value: unknown): TimelineEntry[] | null {
  if (!Array.isArray(value)) return null
  const entries: TimelineEntry[] = []
  for (const entry of value) {
    if (!isObject(entry) || typeof entry.id !== 'string') continue
    if (entry.type === 'text') {
      if (typeof entry.content === 'string' && PHASES.has(entry.phase as string)) {
        entries.push({ type: 'text', id: entry.id, content: entry.content, phase: entry.phase as 'pending' })
      }
    } else if (entry.type === 'card' && isObject(entry.card) && typeof entry.card.kind === 'string') {
      const card: TimelineEntry = { type: 'card', id: entry.id, card: entry.card as unknown as ResultCard }
      if (Number.isInteger(entry.step) && (entry.step as number) >= 0) card.step = entry.step as number
      entries.push(card)
    }
  }
  return entries
}

// The timeline of a message stored before timelines existed: cards, the answer, then the options.
function legacyTimeline(message: Fields, content: string): TimelineEntry[] {
  const oldFields: [string, ResultCard['kind']][] = [['search', 'search'], ['created', 'created'], ['settingsChanged', 'settings'], ['options', 'options']]
  const cards: ResultCard[] = Array.isArray(message.cards)
    ? message.cards.filter((card): card is ResultCard => isObject(card) && typeof card.kind === 'string')
    : oldFields
        .filter(([field]) => message[field] !== undefined && message[field] !== null)
        .map(([field, kind]) => ({ kind, data: message[field] }) as ResultCard)
  const timeline: TimelineEntry[] = cards
    .filter((card) => card.kind !== 'options')
    .map((card, index) => ({ type: 'card', id: `legacy-card-${index}`, card }))
  if (content) timeline.push({ type: 'text', id: 'legacy-answer', content, phase: 'answer' })
  cards
    .filter((card) => card.kind === 'options')
    .forEach((card, index) => timeline.push({ type: 'card', id: `legacy-option-${index}`, card }))
  return timeline
}

/// The valid messages of any stored value.
export function sanitizeMessages(value: unknown): ChatMessageRecord[] {
  if (!Array.isArray(value)) return []
  const messages: ChatMessageRecord[] = []
  for (const entry of value) {
    if (!isObject(entry) || typeof entry.content !== 'string') continue
    const content = entry.content
    if (entry.role === 'user') {
      messages.push({ role: 'user', content })
      continue
    }
    const stored = sanitizeTimeline(entry.timeline)
    const timeline = stored && (stored.length > 0 || !content) ? stored : legacyTimeline(entry, content)
    const message: ChatMessageRecord = { role: 'assistant', content, timeline }
    if (typeof entry.pickedQuery === 'string') message.pickedQuery = entry.pickedQuery
    messages.push(message)
  }
  return messages
}

/// The first user text, white space collapsed and cut to 30 characters; "새 대화" without one.
export function deriveTitle(messages: readonly ChatMessageRecord[]): string {
  const first = messages.find((message) => message.role === 'user' && message.content.trim())
  if (!first) return NEW_TITLE
  const text = first.content.trim().replace(/\s+/g, ' ')
  const chars = [...text]
  return chars.length > TITLE_CHARS ? `${chars.slice(0, TITLE_CHARS).join('')}…` : text
}

export function genId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID()
  return `${Date.now()}-${Math.random().toString(36).slice(2, 10)}`
}

function readKey(storage: Storage, key: string): unknown {
  try {
    const text = storage.getItem(key)
    return text === null ? undefined : JSON.parse(text)
  } catch {
    return undefined
  }
}

/// The stored conversations, cleaned; an empty store at worst.
export function loadStore(storage: Storage = localStorage): ConversationStore {
  const stored = readKey(storage, CONVOS_KEY)
  if (isObject(stored) && Array.isArray(stored.conversations)) {
    const conversations = stored.conversations.flatMap((entry): Conversation[] => {
      if (!isObject(entry) || typeof entry.id !== 'string') return []
      const messages = sanitizeMessages(entry.messages)
      if (messages.length === 0) return []
      return [{
        id: entry.id,
        title: typeof entry.title === 'string' ? entry.title : NEW_TITLE,
        updatedAt: typeof entry.updatedAt === 'number' ? entry.updatedAt : 0,
        messages,
        attachments: sanitizeAttachments(entry.attachments),
      }]
    })
    return { activeId: typeof stored.activeId === 'string' ? stored.activeId : null, conversations }
  }
  const legacy = sanitizeMessages(readKey(storage, LEGACY_KEY))
  if (legacy.length === 0) return { activeId: null, conversations: [] }
  const id = genId()
  return { activeId: id, conversations: [{ id, title: deriveTitle(legacy), updatedAt: Date.now(), messages: legacy, attachments: [] }] }
}

/// True when the conversation list is hidden; false when storage fails.
export function loadCompact(storage: Storage = localStorage): boolean {
  try {
    return storage.getItem(COMPACT_KEY) === '1'
  } catch {
    return false
  }
}

/// The store with the active conversation first and current: re-derived title, `now`, its last 50
/// messages; newest first and cut to 30. A conversation without messages is not stored.
export function withActiveConversation(store: ConversationStore, active: Omit<Conversation, 'title' | 'updatedAt'>, now: number): ConversationStore {
  const others = store.conversations.filter((conversation) => conversation.id !== active.id)
  if (active.messages.length === 0) return { activeId: active.id, conversations: others }
  const current: Conversation = {
    id: active.id,
    title: deriveTitle(active.messages),
    updatedAt: now,
    messages: active.messages.slice(-MAX_STORED_MESSAGES),
    attachments: active.attachments,
  }
  const conversations = [current, ...others].sort((a, b) => b.updatedAt - a.updatedAt).slice(0, MAX_CONVERSATIONS)
  return { activeId: active.id, conversations }
}

function isQuotaError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false
  const { name, code } = error as { name?: unknown; code?: unknown }
  return name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED' || code === 22 || code === 1014
}

export interface StoreWrite {
  /// The store as written: without the conversations dropped to make room.
  store: ConversationStore
  /// How many of the oldest conversations were dropped.
  dropped: number
  /// False when even the active conversation alone did not fit (it then lives on in memory only).
  saved: boolean
}

/// Writes the store. A full storage drops the oldest conversations other than the active one until
/// it fits; other storage failures leave the store unsaved.
export function writeStore(store: ConversationStore, storage: Storage = localStorage): StoreWrite {
  let conversations = store.conversations
  let dropped = 0
  for (;;) {
    const current = { activeId: store.activeId, conversations }
    try {
      storage.setItem(CONVOS_KEY, JSON.stringify(current))
      storage.removeItem(LEGACY_KEY)
      return { store: current, dropped, saved: true }
    } catch (error) {
      const oldest = conversations.map((conversation) => conversation.id).filter((id) => id !== store.activeId).pop()
      if (!isQuotaError(error) || oldest === undefined) return { store: current, dropped, saved: false }
      conversations = conversations.filter((conversation) => conversation.id !== oldest)
      dropped++
    }
  }
}

export function writeCompact(compact: boolean, storage: Storage = localStorage): void {
  try {
    storage.setItem(COMPACT_KEY, compact ? '1' : '0')
  } catch {
    // The list shows again next time; nothing else depends on the flag.
  }
}
