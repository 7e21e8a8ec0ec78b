import { beforeEach, describe, expect, it, vi } from 'vitest'
import { CONVOS_KEY, deriveTitle, LEGACY_KEY, loadCompact, loadStore, sanitizeMessages, withActiveConversation, writeStore,
  type ChatMessageRecord, type Conversation, type ConversationStore } from './conversationStore'
import { createStoreSaver } from './storeSaver'

// A storage with a byte budget that refuses writes past it as browsers do.
function fakeStorage(limit = Infinity): Storage & { writes: number } {
  const data = new Map<string, string>()
  return {
    writes: 0,
    get length() {
      return data.size
    },
    key: (index) => [...data.keys()][index] ?? null,
    getItem: (key) => data.get(key) ?? null,
    setItem(key, value) {
      const others = [...data].filter(([name]) => name !== key).reduce((sum, [, text]) => sum + text.length, 0)
      if (others + value.length > limit) throw new DOMException('full', 'QuotaExceededError')
      this.writes++
      data.set(key, value)
    },
    removeItem: (key) => void data.delete(key),
    clear: () => data.clear(),
  }
}

const user = (content: string): ChatMessageRecord => ({ role: 'user', content })
const answer = (content: string): ChatMessageRecord => ({ role: 'assistant', content, timeline: [{ type: 'text', id: 'step-0', content, phase: 'answer' }] })

function conversation(id: string, updatedAt: number, messages: ChatMessageRecord[] = [user(id)]): Conversation {
  return { id, title: id, updatedAt, messages, attachments: [] }
}

describe('loadStore', () => {
  let storage: ReturnType<typeof fakeStorage>
  beforeEach(() => {
    storage = fakeStorage()
  })

  it('drops conversations whose messages are all invalid and keeps an active id that names none', () => {
    storage.setItem(CONVOS_KEY, JSON.stringify({
      activeId: 'gone',
      conversations: [
        { id: 'bad', messages: [{ role: 'user' }, 5, null] },
        { id: 'ok', messages: [{ role: 'user', content: 'hi' }], attachments: [{ type: 'item', id: 3, title: 'A' }, { type: 'x', id: 1 }] },
        { id: 7, messages: [{ role: 'user', content: 'hi' }] },
      ],
    }))
    expect(loadStore(storage)).toEqual({
      activeId: 'gone',
      conversations: [{ id: 'ok', title: '새 대화', updatedAt: 0, messages: [user('hi')], attachments: [{ type: 'item', id: 3, title: 'A' }] }],
    })
  })

  it('turns the old single history into one active conversation, removed from storage on the next save', () => {
    storage.setItem(LEGACY_KEY, JSON.stringify([{ role: 'user', content: '지난주 회의 메모 찾아줘' }, { role: 'bot', content: '찾았어요' }]))
    const store = loadStore(storage)
    expect(store.conversations).toHaveLength(1)
    expect(store.activeId).toBe(store.conversations[0].id)
    expect(store.conversations[0]).toMatchObject({ title: '지난주 회의 메모 찾아줘', messages: [{ role: 'user' }, { role: 'assistant', content: '찾았어요' }] })
    writeStore(store, storage)
    expect(storage.getItem(LEGACY_KEY)).toBeNull()
  })

  it.each([['not json'], ['{"conversations": 3}'], ['null']])('survives a foreign value %s', (text) => {
    storage.setItem(CONVOS_KEY, text)
    expect(loadStore(storage)).toEqual({ activeId: null, conversations: [] })
  })
})

describe('sanitizeMessages', () => {
  it('builds the timeline of an old message from its fields: search card, answer, options card', () => {
    const [message] = sanitizeMessages([{ role: 'assistant', content: '두 건이에요', search: { query: 'q', items: [] }, options: [{ label: 'a', query: 'a' }] }])
    expect(message).toEqual({
      role: 'assistant',
      content: '두 건이에요',
      timeline: [
        { type: 'card', id: 'legacy-card-0', card: { kind: 'search', data: { query: 'q', items: [] } } },
        { type: 'text', id: 'legacy-answer', content: '두 건이에요', phase: 'answer' },
        { type: 'card', id: 'legacy-option-0', card: { kind: 'options', data: [{ label: 'a', query: 'a' }] } },
      ],
    })
  })

  it('keeps valid timeline entries and the picked query, dropping the rest', () => {
    const [message] = sanitizeMessages([{
      role: 'assistant',
      content: '',
      pickedQuery: '회의',
      timeline: [
        { type: 'text', id: 'a', content: 'x', phase: 'answer' },
        { type: 'text', id: 'b', content: 'x', phase: 'weird' },
        { type: 'card', id: 'c', card: { kind: 'rows', title: 't', rows: [] }, step: 2 },
        { type: 'card', id: 'd', card: { kind: 'rows', title: 't', rows: [] }, step: 1.5 },
        { type: 'card', id: 'e', card: {} },
      ],
    }])
    expect(message).toEqual({
      role: 'assistant',
      content: '',
      pickedQuery: '회의',
      timeline: [
        { type: 'text', id: 'a', content: 'x', phase: 'answer' },
        { type: 'card', id: 'c', card: { kind: 'rows', title: 't', rows: [] }, step: 2 },
        { type: 'card', id: 'd', card: { kind: 'rows', title: 't', rows: [] } },
      ],
    })
  })
})

describe('deriveTitle', () => {
  it.each([
    [[user('  여러   칸  띄운 질문 ')], '여러 칸 띄운 질문'],
    [[user('가'.repeat(40))], `${'가'.repeat(30)}…`],
    [[user('   '), answer('a')], '새 대화'],
    [[], '새 대화'],
  ])('%j gives %s', (messages, title) => expect(deriveTitle(messages)).toBe(title))
})

describe('saving', () => {
  it('puts the active conversation first with its last 50 messages and keeps the newest 30', () => {
    const others = Array.from({ length: 30 }, (_, index) => conversation(`c${index}`, 1000 - index))
    const messages = Array.from({ length: 60 }, (_, index) => user(`m${index}`))
    const saved = withActiveConversation({ activeId: 'new', conversations: others }, { id: 'new', messages, attachments: [] }, 5000)
    expect(saved.conversations).toHaveLength(30)
    expect(saved.conversations[0]).toMatchObject({ id: 'new', title: 'm0', updatedAt: 5000 })
    expect(saved.conversations[0].messages).toHaveLength(50)
    expect(saved.conversations[0].messages[0]).toEqual(user('m10'))
    expect(saved.conversations.at(-1)!.id).toBe('c28')
  })

  it('never stores a conversation without messages', () => {
    const saved = withActiveConversation({ activeId: null, conversations: [conversation('a', 1)] }, { id: 'b', messages: [], attachments: [] }, 2)
    expect(saved).toEqual({ activeId: 'b', conversations: [conversation('a', 1)] })
  })

  it('drops the oldest conversations until a full storage takes the store, never the active one', () => {
    const store: ConversationStore = { activeId: 'old', conversations: [conversation('new', 3, [user('x'.repeat(300))]), conversation('mid', 2, [user('y'.repeat(300))]), conversation('old', 1)] }
    const storage = fakeStorage(500)
    const result = writeStore(store, storage)
    expect(result).toMatchObject({ dropped: 2, saved: true })
    expect(loadStore(storage).conversations.map((entry) => entry.id)).toEqual(['old'])
  })

  it('reports the active conversation unsaved when even it alone does not fit', () => {
    const storage = fakeStorage(100)
    const result = writeStore({ activeId: 'a', conversations: [conversation('a', 1, [user('z'.repeat(200))])] }, storage)
    expect(result).toMatchObject({ dropped: 0, saved: false })
    expect(result.store.conversations).toHaveLength(1)
  })

  it('writes at most once a second while chunks stream, and the last value at the end', () => {
    vi.useFakeTimers()
    try {
      const written: number[] = []
      const saver = createStoreSaver<number>((value) => written.push(value))
      for (let chunk = 1; chunk <= 25; chunk++) {
        saver.request(chunk)
        vi.advanceTimersByTime(100)
      }
      // A chunk every 100 ms for 2.5 s: the first at once, then the latest one as each second ends.
      expect(written).toEqual([1, 10, 20])
      saver.request(26)
      saver.flush()
      expect(written).toEqual([1, 10, 20, 26])
      vi.advanceTimersByTime(5000)
      expect(written).toHaveLength(4)
    } finally {
      vi.useRealTimers()
    }
  })

  it('reads the compact flag, counting a failing storage as the list shown', () => {
    const storage = fakeStorage()
    storage.setItem('task_chat_compact', '1')
    expect(loadCompact(storage)).toBe(true)
    const broken = { getItem: () => { throw new Error('denied') } } as unknown as Storage
    expect(loadCompact(broken)).toBe(false)
  })
})
