// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { abortError } from '../../ai/chat/abortError'
import type { ChatTool } from '../../ai/chat/chatTool'
import { registerChatTools } from '../../ai/chat/chatToolRegistry'
import { CONVOS_KEY } from '../../ai/chat/conversationStore'
import { askConfirm, CANCELLED } from '../../ai/chat/toolConfirm'
import type { ChatMessage } from '../../ai/chatRequest'
import type { StreamOptions, StreamResult } from '../../ai/streamChat'
import { api } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { TaskChatWidget } from './TaskChatWidget'

vi.setConfig({ testTimeout: 30_000 })

type Step = (options: StreamOptions) => Promise<Partial<StreamResult>> | Partial<StreamResult>
const script: Step[] = []
const requests: ChatMessage[][] = []

vi.mock('../../ai/streamChat', async (original) => ({
  ...(await original<typeof import('../../ai/streamChat')>()),
  streamChat: async (messages: ChatMessage[], options: StreamOptions): Promise<StreamResult> => {
    requests.push(structuredClone(messages))
    const step = script.shift() ?? ((o: StreamOptions) => (o.onChunk?.('(더 없음)'), {}))
    const result = await step(options)
    return { toolCalls: [], finishReason: 'stop', toolsUnsupported: false, ...result }
  },
}))

const say = (...chunks: string[]): Step => (options) => {
  chunks.forEach((chunk) => options.onChunk?.(chunk))
  return {}
}
const call = (name: string, args = '{}'): Step => () => ({ toolCalls: [{ id: `call-${name}`, name, arguments: args }] })
// A stream that streams one chunk and then waits until the turn is stopped.
const hang = (chunk: string): Step => (options) => {
  options.onChunk?.(chunk)
  return new Promise((_, reject) => options.signal?.addEventListener('abort', () => reject(abortError())))
}

const ran: string[] = []
const saveTool: ChatTool = {
  name: 'save_note',
  description: '메모 저장',
  parameters: { type: 'object', properties: {} },
  run: async (_args, ctx) => {
    const approved = await askConfirm(ctx, { title: '메모를 저장할까요?', rows: [{ label: '제목', value: '회의' }], confirmLabel: '저장', danger: false })
    if (!approved) return CANCELLED
    ran.push('save_note')
    return { content: '저장했다', card: { kind: 'rows', title: '저장한 메모', rows: [{ label: '회의' }] } }
  },
}
const optionsTool: ChatTool = {
  name: 'ask_user_options',
  description: '선택지',
  parameters: { type: 'object', properties: {} },
  run: async () => ({ content: '', terminal: true, card: { kind: 'options', data: [{ label: '회의록', query: '회의록' }, { label: '일정', query: '일정' }] } }),
}

useTestKit()
let unregister: () => void = () => undefined

beforeEach(() => {
  localStorage.clear()
  script.length = 0
  requests.length = 0
  ran.length = 0
  unregister = registerChatTools([saveTool, optionsTool])
})
afterEach(() => {
  cleanup()
  unregister()
})

function mountWidget(onOpenItem = vi.fn()) {
  const view = render(<TaskChatWidget onOpenFolder={vi.fn()} onOpenItem={onOpenItem} />)
  fireEvent.click(screen.getByLabelText('AI 채팅'))
  return { ...view, onOpenItem }
}

async function ask(text: string) {
  fireEvent.change(screen.getByPlaceholderText('메시지 입력...'), { target: { value: text } })
  fireEvent.keyDown(screen.getByPlaceholderText('메시지 입력...'), { key: 'Enter' })
}

const idle = () => waitFor(() => expect(screen.queryByLabelText('중단')).toBeNull())
const bubbles = () => [...document.querySelectorAll('.task-chat-bubble')].map((node) => node.textContent?.trim())

describe('TaskChatWidget turns', () => {
  it('streams an answer, keeps the conversation across a restart and reopens it', async () => {
    script.push(say('안녕', '하세요'))
    const first = mountWidget()
    await ask('처음 질문')
    await idle()
    expect(bubbles()).toEqual(['처음 질문', '안녕하세요'])
    first.unmount()

    mountWidget()
    expect(bubbles()).toEqual(['처음 질문', '안녕하세요'])
    fireEvent.click(screen.getByLabelText('새 대화'))
    expect(screen.getByText('무엇이든 물어보세요.')).toBeTruthy()
    fireEvent.click(screen.getByText('처음 질문'))
    expect(bubbles()).toEqual(['처음 질문', '안녕하세요'])
    expect(JSON.parse(localStorage.getItem(CONVOS_KEY)!).conversations).toHaveLength(1)
  })

  it.each([
    ['저장', '승인함', ['save_note'], '저장했어요'],
    ['취소', '취소함', [], '요청을 취소했어요.'],
  ])('runs the tool after "%s" on its confirm card and shows %s', async (button, outcome, expectedRuns, answer) => {
    script.push(call('save_note'), say('저장했어요'))
    mountWidget()
    await ask('회의 메모 저장해줘')
    await screen.findByText('메모를 저장할까요?')
    expect(screen.getByText('승인 대기 중…')).toBeTruthy()
    fireEvent.click(screen.getByText(button))
    await idle()
    expect(screen.getByText(outcome)).toBeTruthy()
    expect(ran).toEqual(expectedRuns)
    expect(screen.getByText(answer)).toBeTruthy()
  })

  it('stopping during a confirmation marks the card cancelled, runs nothing and shows no error', async () => {
    script.push(call('save_note'))
    mountWidget()
    await ask('저장해줘')
    await screen.findByText('메모를 저장할까요?')
    fireEvent.click(screen.getByLabelText('중단'))
    await idle()
    expect(screen.getByText('취소함')).toBeTruthy()
    expect(ran).toEqual([])
    expect(document.querySelector('.task-chat-error')).toBeNull()
    expect(document.activeElement).toBe(screen.getByPlaceholderText('메시지 입력...'))
  })

  it('switching away during a confirmation leaves the card expired when the conversation is opened again', async () => {
    script.push(say('먼저'))
    mountWidget()
    await ask('다른 대화')
    await idle()
    fireEvent.click(screen.getByLabelText('새 대화'))
    script.push(call('save_note'))
    await ask('저장해줘')
    await screen.findByText('메모를 저장할까요?')
    fireEvent.click(screen.getByText('다른 대화'))
    await idle()
    expect(ran).toEqual([])
    fireEvent.click(screen.getByText('저장해줘'))
    // The stored conversation is read before it shows.
    expect(await screen.findByText('만료됨 — 다시 요청해 주세요')).toBeTruthy()
    expect(screen.queryByText('저장')).toBeNull()
  })

  it('ignores sending while an answer streams, stops it and keeps what had come', async () => {
    script.push(hang('부분 답'))
    mountWidget()
    await ask('길게 답해줘')
    await screen.findByText('부분 답')
    await ask('하나 더')
    expect(bubbles()).toEqual(['길게 답해줘', '부분 답'])
    fireEvent.click(screen.getByLabelText('중단'))
    await idle()
    expect(bubbles()).toEqual(['길게 답해줘', '부분 답'])
    expect(document.querySelector('.task-chat-error')).toBeNull()
  })

  it('shows the client\'s error and drops an answer that never got text', async () => {
    script.push(() => Promise.reject(new Error('AI API error 500 (llm.test)')))
    mountWidget()
    await ask('질문')
    await idle()
    expect(screen.getByText('AI API error 500 (llm.test)')).toBeTruthy()
    expect(bubbles()).toEqual(['질문'])
  })

  it('picking an option sends its search, locks the choices and leaves the options message out of the history', async () => {
    script.push(call('ask_user_options'))
    mountWidget()
    await ask('메모 찾아줘')
    await screen.findByText('회의록')
    script.push(say('찾았어요'))
    fireEvent.click(screen.getByText('회의록'))
    await screen.findByText('찾았어요')
    await idle()
    expect(screen.getByText("'회의록' 메모를 찾아줘")).toBeTruthy()
    expect((screen.getByText('일정').closest('button') as HTMLButtonElement).disabled).toBe(true)
    const history = requests.at(-1)!.filter((message) => message.role !== 'system').map((message) => message.content)
    expect(history).toEqual(['메모 찾아줘', "'회의록' 메모를 찾아줘"])
  })
})

describe('TaskChatWidget note links', () => {
  it('opens a cited card and marks a link to a deleted one missing', async () => {
    const folder = await api.createProject({ name: '업무' })
    const item = await api.createProjectItem(folder.id, { kind: 'memo', title: '배포' })
    script.push(say(`[배포](note://${item.id}) 와 [옛 메모](note://99999)`))
    const { onOpenItem } = mountWidget()
    await ask('배포 메모')
    await idle()
    fireEvent.click(screen.getByText('배포'))
    await waitFor(() => expect(onOpenItem).toHaveBeenCalledWith({ id: item.id, project_id: folder.id }))
    const gone = screen.getByText('옛 메모')
    await act(async () => gone.click())
    await waitFor(() => expect(gone.classList.contains('missing')).toBe(true))
    expect(gone.getAttribute('title')).toBe('삭제되었거나 찾을 수 없는 카드')
  })
})

describe('TaskChatWidget on the phone screen', () => {
  function FullScreen() {
    const [historyOpen, setHistoryOpen] = useState(false)
    return (
      <>
        <button type="button" onClick={() => setHistoryOpen(true)}>
          대화 기록 열기
        </button>
        <TaskChatWidget fullscreen historyOpen={historyOpen} onCloseHistory={() => setHistoryOpen(false)} onOpenFolder={vi.fn()} onOpenItem={vi.fn()} />
      </>
    )
  }

  it('is open without a launcher, sends only through the button and lists conversations in a sheet that a pick closes', async () => {
    script.push(say('첫 답'))
    render(<FullScreen />)
    expect(screen.queryByLabelText('AI 채팅')).toBeNull()
    const input = screen.getByPlaceholderText('메시지 입력...')
    fireEvent.change(input, { target: { value: '첫 질문' } })
    fireEvent.keyDown(input, { key: 'Enter' })
    expect(bubbles()).toEqual([])
    fireEvent.click(screen.getByLabelText('전송'))
    await idle()
    expect(bubbles()).toEqual(['첫 질문', '첫 답'])
    // The answer leaves the focus where it was: on a phone a focus would raise the keyboard.
    expect(document.activeElement).not.toBe(input)

    fireEvent.click(screen.getByText('대화 기록 열기'))
    const sheet = screen.getByRole('dialog', { name: '대화 기록' })
    fireEvent.click(within(sheet).getByLabelText('새 대화'))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(screen.getByText('무엇이든 물어보세요.')).toBeTruthy()

    fireEvent.click(screen.getByText('대화 기록 열기'))
    fireEvent.click(within(screen.getByRole('dialog')).getByText('첫 질문'))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(bubbles()).toEqual(['첫 질문', '첫 답'])

    fireEvent.click(screen.getByText('대화 기록 열기'))
    fireEvent.click(document.querySelector('.mobile-chat-history-backdrop')!)
    expect(screen.queryByRole('dialog')).toBeNull()
  })
})
