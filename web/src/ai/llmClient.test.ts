import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer, type LlmReply } from '@fakes/fakeLlmServer'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../host/testing/fakeHttp'
import { chatCompletion, chatJson, chatJsonDetailed, NOT_JSON_ERROR, streamChat, type ChatMessage, type ToolDefinition } from './llmClient'

const kit = useTestKit()
let fake: FakeLlmServer
let http: FakeHttp

const MESSAGES: ChatMessage[] = [
  { role: 'system', content: 'You are terse.' },
  { role: 'user', content: '안녕' },
]
const TOOLS: ToolDefinition[] = [{ type: 'function', function: { name: 'search_notes', parameters: { type: 'object' } } }]

async function useServer(profile: 'util' | 'chat', address: string, reasoning = '') {
  await updateAppSettings({
    [`ai_${profile}_api_url`]: address,
    [`ai_${profile}_api_key`]: 'sk-test',
    [`ai_${profile}_model`]: 'fake/small',
    [`ai_${profile}_reasoning`]: reasoning,
  })
}

/// Streams and renders what the callbacks saw: text chunks joined, reasoning in {}.
async function streamed(options: Parameters<typeof streamChat>[1] = {}) {
  const chunks: string[] = []
  const reasoning: string[] = []
  const result = await streamChat(MESSAGES, {
    onChunk: (text) => chunks.push(text),
    onReasoning: (text) => reasoning.push(text),
    ...options,
  })
  return { text: chunks.join(''), reasoning: reasoning.join(''), result }
}

const lastBody = () => fake.chats[fake.chats.length - 1].body

beforeEach(async () => {
  fake = await startFakeLlmServer()
  http = installFakeHttp(kit.bridge)
  await useServer('util', fake.address)
})
afterEach(async () => {
  await fake.close()
})

describe('chatCompletion', () => {
  it('sends the request of a self-hosted server and returns the answer without its think block', async () => {
    fake.script({ stream: false }, { think: '제목을 고른다', content: '\n\n주간 회의록' })
    expect(await chatCompletion(MESSAGES)).toBe('주간 회의록')
    expect(lastBody()).toEqual({
      model: 'fake/small',
      stream: false,
      max_tokens: 512,
      temperature: 0.3,
      messages: MESSAGES,
      chat_template_kwargs: { enable_thinking: false },
    })
    expect(fake.chats[0].headers.authorization).toBe('Bearer sk-test')
    expect(http.requests.map((request) => [request.method, request.connectTimeout])).toEqual([['POST', 15_000]])
  })

  it('names the status and host of a failed answer, never the key', async () => {
    fake.fault = 'server-error'
    const failure = chatCompletion(MESSAGES)
    await expect(failure).rejects.toThrow(/^AI API error 500 \(127\.0\.0\.1\)$/)
  })

  it('tells the user where to set the AI up when no profile is configured', async () => {
    await updateAppSettings({ ai_util_api_url: '', ai_util_model: '' })
    // The build names the maker's server, so the advice is to switch the built-in AI on.
    await expect(chatCompletion(MESSAGES)).rejects.toThrow('AI가 설정되지 않았습니다. 설정 > AI 설정에서 활성화 후 모델을 선택해주세요.')
  })

  it('uses the profile settings of the moment of the call', async () => {
    await chatCompletion(MESSAGES)
    await updateAppSettings({ ai_util_model: 'fake/reasoner' })
    await chatCompletion(MESSAGES)
    expect(fake.chats.map((chat) => chat.body.model)).toEqual(['fake/small', 'fake/reasoner'])
  })
})

describe('JSON answers', () => {
  it.each<[string, LlmReply, unknown]>([
    ['a fenced answer', { content: '```JSON\n{"title":"회의"}\n```' }, { data: { title: '회의' }, error: null }],
    ['a bare list', { content: ' [1, 2] ' }, { data: [1, 2], error: null }],
    ['plain sentences', { content: '제목은 회의입니다.' }, { data: null, error: NOT_JSON_ERROR }],
    ['JSON behind a think block', { think: '{"no":1}', content: '{"yes":1}' }, { data: { yes: 1 }, error: null }],
  ])('%s', async (_, reply, answer) => {
    fake.script({}, reply)
    expect(await chatJsonDetailed('sys', 'user', 300)).toEqual(answer)
    expect(lastBody()).toMatchObject({ temperature: 0.1, max_tokens: 300, messages: [{ role: 'system', content: 'sys' }, { role: 'user', content: 'user' }] })
  })

  it('turns failures into their message instead of throwing', async () => {
    fake.fault = 'unauthorized'
    expect(await chatJsonDetailed('sys', 'user')).toEqual({ data: null, error: 'AI API error 401 (127.0.0.1)' })
    expect(await chatJson('sys', 'user')).toBeNull()
  })
})

describe('request parameters by server', () => {
  // OpenRouter under its real name, answered by the fake.
  async function useOpenRouter(profile: 'util' | 'chat', effort: string) {
    await fake.close()
    fake = await startFakeLlmServer({ mode: 'openrouter' })
    installFakeHttp(kit.bridge, { 'https://openrouter.ai': fake.server.origin })
    await useServer(profile, 'https://openrouter.ai', effort)
  }

  it.each<[string, 'util' | 'chat', string, () => Promise<unknown>, unknown]>([
    ['an agent step carries the effort', 'chat', 'high', () => streamed({ profile: 'chat' }), { effort: 'high' }],
    ['an agent step that shows reasoning asks for it at the default effort', 'chat', '', () => streamed({ profile: 'chat' }), {}],
    ['an agent step without a reasoning view asks nothing at the default', 'chat', '', () => streamChat(MESSAGES, { profile: 'chat' }), undefined],
    ['effort "none" sends nothing', 'chat', 'none', () => streamed({ profile: 'chat' }), undefined],
    ['a JSON request of the chat profile carries the effort', 'chat', 'high', () => chatJson('router', 'q', 200, 'chat'), { effort: 'high' }],
    ['a utility stream carries the utility effort', 'util', 'low', () => streamed(), { effort: 'low' }],
    ['a utility completion carries the utility effort', 'util', 'high', () => chatCompletion(MESSAGES), { effort: 'high' }],
    ['a utility stream shows no reasoning, so the default asks nothing', 'util', '', () => streamed(), undefined],
    ['a utility completion at effort "none" sends nothing', 'util', 'none', () => chatCompletion(MESSAGES), undefined],
  ])('%s', async (_, profile, effort, call, reasoning) => {
    await useOpenRouter(profile, effort)
    await call()
    expect(fake.chats[0].path).toBe('/api/v1/chat/completions')
    expect(lastBody().reasoning).toEqual(reasoning)
    expect(lastBody()).not.toHaveProperty('chat_template_kwargs')
  })

  it('lets a self-hosted server think only when the chat shows reasoning', async () => {
    await useServer('chat', fake.address)
    await streamed({ profile: 'chat' })
    await streamed()
    expect(fake.chats.map((chat) => chat.body.chat_template_kwargs)).toEqual([{ enable_thinking: true }, { enable_thinking: false }])
    expect(fake.chats.map((chat) => chat.body.reasoning)).toEqual([undefined, undefined])
  })
})

describe('streamChat', () => {
  const CONTENT = '스트리밍으로 받은 긴 답변입니다. '.repeat(4)

  it.each([
    ['plain framing', {}],
    ['CRLF line ends', { crlf: true }],
    ['"data:" without a space', { noSpace: true }],
    ['comments, other fields and broken JSON between events', { junk: true }],
  ])('reads the whole answer with %s', async (_, framing) => {
    fake.script({ stream: true }, { content: CONTENT, chunkSize: 3, framing })
    const { text, result } = await streamed()
    expect(text).toBe(CONTENT)
    expect(result).toEqual({ toolCalls: [], finishReason: 'stop', toolsUnsupported: false })
    expect(lastBody()).toMatchObject({ stream: true, max_tokens: 1024, temperature: 0.7 })
  })

  // Each text is one network read of the body, so the test decides what arrives together.
  function answerInReads(reads: string[]) {
    const pending = reads.map((text) => new TextEncoder().encode(text))
    kit.bridge.handle('plugin:http|fetch_send', () => ({ status: 200, statusText: 'OK', url: fake.address, headers: [], rid: 99 }))
    kit.bridge.handle('plugin:http|fetch_read_body', () => {
      const next = pending.shift()
      return next ? new Uint8Array([...next, 0]) : new Uint8Array([1])
    })
  }
  const event = (delta: Record<string, unknown>) => `data: ${JSON.stringify({ choices: [{ delta }] })}\n\n`

  it('reports reasoning and think blocks of the chat profile from reads without text, and drops them beside text', async () => {
    await useServer('chat', fake.address)
    answerInReads([
      event({ reasoning: '먼저 ' }) + event({ content: '<think>계획' }),
      event({ content: '을 세운' }) + 'data: {"choices":[{"delta":{"content":"다</th',
      'ink>답"}}]}\n\n' + event({ reasoning_content: '늦은 생각' }),
      event({ content: ' 끝<think>버려질 생각' }),
      event({ content: '남은 생각' }),
    ])
    expect(await streamed({ profile: 'chat' })).toMatchObject({ text: '답 끝', reasoning: '먼저 계획을 세운남은 생각' })
  })

  it('never reports reasoning for the utility profile', async () => {
    fake.script({ stream: true }, { reasoning: 'r', think: '생각', content: '답' })
    expect(await streamed()).toMatchObject({ text: '답', reasoning: '' })
  })

  it('gathers tool calls streamed in pieces', async () => {
    fake.script({ withTools: true }, { toolCalls: [{ id: 'call_1', name: 'search_notes', arguments: '{"query":"주간 회의"}' }] })
    const { result } = await streamed({ tools: TOOLS })
    expect(result).toEqual({
      toolCalls: [{ id: 'call_1', name: 'search_notes', arguments: '{"query":"주간 회의"}' }],
      finishReason: 'tool_calls',
      toolsUnsupported: false,
    })
    expect(lastBody()).toMatchObject({ tools: TOOLS, tool_choice: 'auto' })
  })

  it.each(['reject-tools', 'reject-tools-plainly'] as const)('asks again without tools when the server answers %s with 400', async (fault) => {
    fake.fault = fault
    fake.script({ withTools: false }, { content: '도구 없이 답합니다' })
    const { text, result } = await streamed({ tools: TOOLS })
    expect([text, result.toolsUnsupported]).toEqual(['도구 없이 답합니다', true])
    expect(fake.chats.map((chat) => 'tools' in chat.body)).toEqual([true, false])
  })

  it.each([
    ['a 400 without tools', 'context-too-long', undefined, 'AI API error 400 (127.0.0.1)', [false]],
    ['a 400 to the repeat without tools', 'context-too-long', TOOLS, 'AI API error 400 (127.0.0.1)', [true, false]],
    ['a 500 to a request with tools', 'server-error', TOOLS, 'AI API error 500 (127.0.0.1)', [true]],
  ] as const)('throws %s without another try', async (_, fault, tools, message, sentTools) => {
    fake.fault = fault
    await expect(streamed({ tools: tools && [...tools] })).rejects.toThrow(message)
    expect(fake.chats.map((chat) => 'tools' in chat.body)).toEqual(sentTools)
  })

  it('reports the finish reason of an answer cut off before any text', async () => {
    fake.fault = 'length-empty'
    expect(await streamed()).toMatchObject({ text: '', result: { finishReason: 'length' } })
  })

  it('stops a stalled stream when aborted', async () => {
    fake.fault = 'stall'
    fake.script({ stream: true }, { content: '첫 조각 뒤에 멈춤', chunkSize: 100 })
    const controller = new AbortController()
    const chunks: string[] = []
    const run = streamChat(MESSAGES, { signal: controller.signal, onChunk: (text) => (chunks.push(text), controller.abort()) })
    await expect(run).rejects.toMatchObject({ name: 'AbortError' })
    expect(chunks).toEqual(['첫 조각 뒤에 멈춤'])
  })
})
