import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '../chatRequest'
import type { StreamOptions, StreamResult } from '../streamChat'
import { useTestKit } from '../../data/testing/testKit'
import type { ChatTool, ToolContext } from './chatTool'
import { registerChatTools } from './chatToolRegistry'
import { ChatTurnMemory, runChatTurn, type ChatTurnSink } from './chatTurn'
import type { ChatMessageRecord } from './conversationStore'
import { timelineCards } from './timeline'

type Step = (options: StreamOptions) => Partial<StreamResult>
const script: Step[] = []
const requests: ChatMessage[][] = []

vi.mock('../streamChat', async (original) => ({
  ...(await original<typeof import('../streamChat')>()),
  streamChat: async (messages: ChatMessage[], options: StreamOptions): Promise<StreamResult> => {
    requests.push(structuredClone(messages))
    const step = script.shift() ?? ((o: StreamOptions) => (o.onChunk?.('(더 없음)'), {}))
    return { toolCalls: [], finishReason: 'stop', toolsUnsupported: false, ...step(options) }
  },
}))

const say = (text: string): Step => (options) => (options.onChunk?.(text), {})
const call = (name: string): Step => () => ({ toolCalls: [{ id: `call-${name}`, name, arguments: '{}' }] })

// A search whose digest job runs on after the tool has answered, until the test lets it finish.
let finishDigest: () => void = () => undefined
const searchTool: ChatTool = {
  name: 'search_notes',
  description: '검색',
  parameters: { type: 'object', properties: {} },
  run: async (_args, ctx: ToolContext) => {
    const digested = new Promise<void>((resolve) => (finishDigest = resolve)).then(() =>
      ctx.onCardUpdate?.('d1', { digests: { '7': '배포 순서를 정리했다' } }),
    )
    ctx.trackBackground?.(digested)
    return { content: '1건', card: { kind: 'search', data: { query: '배포', digestId: 'd1', items: [{ id: 7, title: '배포 메모', kind: 'memo' }] } } }
  },
}

/// A sink over a plain list of messages, as the screen would hold them.
function screenSink(active = () => true) {
  const shown = { messages: [] as ChatMessageRecord[], progress: [] as (string | null)[], errors: [] as string[] }
  const sink: ChatTurnSink = {
    isActive: active,
    setMessages: (change) => (shown.messages = change(shown.messages)),
    attachments: () => [],
    setAttachments: () => undefined,
    progress: (line) => shown.progress.push(line),
    liveStep: () => undefined,
    reasoning: () => undefined,
    error: (text) => text !== null && shown.errors.push(text),
    confirm: async () => true,
    dataChanged: () => undefined,
  }
  return { sink, shown }
}

const turn = (text: string, earlier: ChatMessageRecord[]) => ({ text, earlier, signal: new AbortController().signal })
const outline = (messages: ChatMessageRecord[]) =>
  messages.map((message) => (message.role === 'user' ? `user(${message.content})` : `answer(${message.content}|${timelineCards(message.timeline).map((card) => card.kind)})`))

useTestKit()
let unregister: () => void = () => undefined
beforeEach(() => {
  script.length = 0
  requests.length = 0
  unregister = registerChatTools([searchTool])
})
afterEach(() => unregister())

describe('runChatTurn', () => {
  it('waits for the last search\'s digests, sends them with the next turn and files them on the card that holds them', async () => {
    const memory = new ChatTurnMemory()
    const { sink, shown } = screenSink()
    script.push(call('search_notes'), say('찾았다'))
    await runChatTurn(turn('배포 메모 찾아줘', []), sink, memory)

    script.push(say('순서는 이렇다'))
    const next = runChatTurn(turn('순서가 어떻게 돼?', shown.messages), sink, memory)
    finishDigest()
    await next

    expect(requests.at(-1)?.map((message) => message.content).join('\n')).toContain('배포 메모 (id: 7) — 배포 순서를 정리했다')
    expect(outline(shown.messages)).toEqual(['user(배포 메모 찾아줘)', 'answer(찾았다|search)', 'user(순서가 어떻게 돼?)', 'answer(순서는 이렇다|)'])
    const card = shown.messages[1].role === 'assistant' ? timelineCards(shown.messages[1].timeline)[0] : null
    expect(card?.kind === 'search' && card.data.digests).toEqual({ '7': '배포 순서를 정리했다' })
  })

  it('shows nothing more once another conversation is on screen, and drops an answer that got no text', async () => {
    let active = true
    const { sink, shown } = screenSink(() => active)
    script.push((options) => {
      active = false
      options.onChunk?.('늦은 답')
      return {}
    })
    await runChatTurn(turn('안녕', []), sink, new ChatTurnMemory())
    expect(outline(shown.messages)).toEqual(['user(안녕)'])
    expect(shown.progress.at(-1)).toBeNull()

    active = true
    script.push(() => {
      throw new Error('서버 오류')
    })
    await runChatTurn(turn('다시', []), sink, new ChatTurnMemory())
    expect(outline(shown.messages)).toEqual(['user(다시)'])
    expect(shown.errors).toEqual(['서버 오류'])
  })
})
