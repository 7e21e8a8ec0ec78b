import { describe, expect, it, vi } from 'vitest'
import type { ChatMessage } from '../chatRequest'
import type { StreamOptions, StreamResult } from '../streamChat'
import { runChatAgent, type ChatAgentOptions } from './chatAgent'
import { abortError } from './abortError'
import type { ChatTool, ToolContext, ToolResult } from './chatTool'

vi.mock('./builtinChatModel', () => ({ refreshBuiltinChatModel: vi.fn(async () => undefined) }))

interface ScriptedStep {
  text?: string[]
  reasoning?: string
  calls?: { name: string; arguments?: string; id?: string }[]
  finishReason?: string
  toolsUnsupported?: boolean
  fail?: Error
}

interface SentRequest {
  messages: ChatMessage[]
  tools: string[] | null
  temperature: number | undefined
  maxTokens: number | undefined
}

// A streaming client that plays the steps in order and records every request as it was sent.
function scriptedStream(steps: ScriptedStep[]) {
  const sent: SentRequest[] = []
  const stream = async (messages: ChatMessage[], options: StreamOptions): Promise<StreamResult> => {
    sent.push({
      messages: structuredClone(messages),
      tools: options.tools ? options.tools.map((tool) => tool.function.name) : null,
      temperature: options.temperature,
      maxTokens: options.maxTokens,
    })
    const step = steps[sent.length - 1] ?? { text: ['(unscripted)'] }
    if (options.signal?.aborted) throw abortError()
    if (step.fail) throw step.fail
    if (step.reasoning) options.onReasoning?.(step.reasoning)
    for (const chunk of step.text ?? []) options.onChunk?.(chunk)
    return {
      toolCalls: (step.calls ?? []).map((call, index) => ({ id: call.id ?? `call_${index}`, name: call.name, arguments: call.arguments ?? '{}' })),
      finishReason: step.finishReason ?? 'stop',
      toolsUnsupported: step.toolsUnsupported ?? false,
    }
  }
  return { stream, sent }
}

function makeTool(name: string, result: ToolResult | ((args: Record<string, unknown>) => Promise<ToolResult>)): ChatTool & { calls: Record<string, unknown>[] } {
  const calls: Record<string, unknown>[] = []
  return {
    name,
    description: `${name} tool`,
    parameters: { type: 'object', properties: {} },
    calls,
    run: async (args) => {
      calls.push(args)
      return typeof result === 'function' ? result(args) : result
    },
  }
}

function makeCtx(): ToolContext {
  return { userText: 'q', onProgress: () => undefined, confirm: async () => true }
}

async function runTurn(steps: ScriptedStep[], options: Partial<ChatAgentOptions> = {}) {
  const { stream, sent } = scriptedStream(steps)
  const events: string[] = []
  const results: string[] = []
  const run = runChatAgent(
    {
      system: 'SYS',
      history: [{ role: 'user', content: 'hello' }],
      tools: [],
      ctx: makeCtx(),
      onStepStart: (step) => events.push(`start ${step}`),
      onChunk: (text, id) => events.push(`chunk ${id} ${text}`),
      onReasoning: (text, id) => events.push(`reason ${id} ${text}`),
      onTextComplete: (id, phase) => events.push(`done ${id} ${phase}`),
      onToolResult: (tool, result, where) => results.push(`${tool.name}@${where.step}.${where.callIndex}: ${result.content}`),
      onToolsUnsupported: () => events.push('unsupported'),
      ...options,
    },
    stream,
  )
  return { run, sent, events, results }
}

describe('runChatAgent steps', () => {
  it('answers in one step without tools when the model just talks', async () => {
    const turn = await runTurn([{ text: ['안녕', '하세요'], reasoning: '생각' }])
    await turn.run
    expect(turn.sent).toHaveLength(1)
    expect(turn.sent[0].messages).toEqual([{ role: 'system', content: 'SYS' }, { role: 'user', content: 'hello' }])
    expect(turn.events).toEqual(['start 0', 'reason step-0 생각', 'chunk step-0 안녕', 'chunk step-0 하세요', 'done step-0 answer'])
  })

  it('feeds a tool round back as an assistant message with its calls and one tool message per call', async () => {
    const lookup = makeTool('lookup', { content: '결과 A' })
    const turn = await runTurn(
      [{ text: ['찾아볼게요'], calls: [{ name: 'lookup', arguments: '{"q":"x"}', id: 'c1' }, { name: 'lookup', arguments: '', id: 'c2' }] }, { text: ['답'] }],
      { tools: [lookup] },
    )
    await turn.run
    expect(lookup.calls).toEqual([{ q: 'x' }, {}])
    expect(turn.sent[1].messages.slice(2)).toEqual([
      {
        role: 'assistant',
        content: '찾아볼게요',
        tool_calls: [
          { id: 'c1', type: 'function', function: { name: 'lookup', arguments: '{"q":"x"}' } },
          { id: 'c2', type: 'function', function: { name: 'lookup', arguments: '' } },
        ],
      },
      { role: 'tool', tool_call_id: 'c1', content: '결과 A' },
      { role: 'tool', tool_call_id: 'c2', content: '결과 A' },
    ])
    expect(turn.events).toContain('done step-0 process')
    expect(turn.events.at(-1)).toBe('done step-1 answer')
    expect(turn.results).toEqual(['lookup@0.0: 결과 A', 'lookup@0.1: 결과 A'])
  })

  it.each([
    [undefined, 7, 6],
    [0, 1, 0],
    [2.9, 3, 2],
    [40, 7, 6],
  ])('maxSteps %s gives %i tool-offering requests plus the closing one', async (maxSteps, toolRequests, lastToolStep) => {
    const loop = makeTool('loop', { content: 'again' })
    const steps = Array.from({ length: 8 }, () => ({ calls: [{ name: 'loop' }] }))
    steps.push({ calls: [] })
    const turn = await runTurn([...steps.slice(0, toolRequests), { text: ['끝'] }], { tools: [loop], maxSteps })
    await turn.run
    const offered = turn.sent.map((request) => request.tools !== null)
    // Each step up to the last offers tools; the step after the last offers none.
    expect(offered.slice(0, lastToolStep)).toEqual(Array(lastToolStep).fill(true))
    expect(offered[lastToolStep]).toBe(false)
  })

  it('ends with the closing step when the last step still calls tools', async () => {
    const loop = makeTool('loop', { content: 'again' })
    const steps: ScriptedStep[] = Array.from({ length: 7 }, () => ({ calls: [{ name: 'loop' }] }))
    const turn = await runTurn([...steps, { text: ['요약'] }], { tools: [loop] })
    await turn.run
    expect(turn.sent).toHaveLength(8)
    expect(turn.sent[6].tools).toBeNull()
    expect(turn.sent[7].tools).toBeNull()
    expect(turn.sent[7].messages.at(-1)).toEqual({
      role: 'user',
      content: '[시스템] 추가 도구 호출 없이, 지금까지의 도구 결과를 종합해 사용자 요청에 대한 최종 답변만 한국어로 간결히 작성하라.',
    })
    expect(turn.events).toContain('start 7')
    expect(turn.events.slice(-2)).toEqual(['chunk forced-final 요약', 'done forced-final answer'])
  })

  it('doubles the tokens for the closing step after an empty answer cut by length', async () => {
    const turn = await runTurn([{ text: [], finishReason: 'length' }, { text: ['  '] }])
    await turn.run
    expect(turn.sent.map((request) => request.maxTokens)).toEqual([8192, 16384])
    expect(turn.events.slice(-2)).toEqual(['chunk forced-final 결과를 정리하지 못했습니다. 위에 표시된 카드를 참고해 주세요.', 'done forced-final answer'])
  })

  it('offers the first-step subset first and every tool later, while running any tool of the turn', async () => {
    const core = makeTool('core', { content: 'c' })
    const extra = makeTool('extra', { content: 'e' })
    const turn = await runTurn([{ calls: [{ name: 'extra' }] }, { text: ['ok'] }], { tools: [core, extra], firstStepTools: [core] })
    await turn.run
    expect(turn.sent.map((request) => request.tools)).toEqual([['core'], ['core', 'extra']])
    expect(extra.calls).toHaveLength(1)
  })
})

describe('runChatAgent tool results', () => {
  it.each([
    [undefined, [0.7, 0.3, 0.3]],
    [0.2, [0.2, 0.2, 0.2]],
  ])('a grounded result with temperature %s runs the rest at %j', async (temperature, expected) => {
    const search = makeTool('search', { content: 'hits', grounded: true })
    const plain = makeTool('plain', { content: 'x' })
    const turn = await runTurn([{ calls: [{ name: 'search' }] }, { calls: [{ name: 'plain' }] }, { text: ['a'] }], { tools: [search, plain], temperature })
    await turn.run
    expect(turn.sent.map((request) => request.temperature)).toEqual(expected)
  })

  it('ends the turn on a terminal result that is the step\'s last call, showing its content', async () => {
    const done = makeTool('done', { content: '요청을 취소했어요.', terminal: true })
    const turn = await runTurn([{ calls: [{ name: 'done' }] }], { tools: [done] })
    await turn.run
    expect(turn.sent).toHaveLength(1)
    expect(turn.events.slice(-2)).toEqual(['chunk terminal-0-0 요청을 취소했어요.', 'done terminal-0-0 answer'])
  })

  it('ends silently on an empty terminal result', async () => {
    const done = makeTool('done', { content: '', terminal: true })
    const turn = await runTurn([{ calls: [{ name: 'done' }] }], { tools: [done] })
    await turn.run
    expect(turn.events.filter((event) => event.startsWith('chunk'))).toEqual([])
  })

  it('treats a terminal result followed by another call as an ordinary one', async () => {
    const done = makeTool('done', { content: 'first', terminal: true })
    const next = makeTool('next', { content: 'second' })
    const turn = await runTurn([{ calls: [{ name: 'done', id: 'a' }, { name: 'next', id: 'b' }] }, { text: ['answer'] }], { tools: [done, next] })
    await turn.run
    expect(turn.sent).toHaveLength(2)
    expect(turn.sent[1].messages.slice(-2)).toEqual([
      { role: 'tool', tool_call_id: 'a', content: 'first' },
      { role: 'tool', tool_call_id: 'b', content: 'second' },
    ])
  })

  it.each([
    ['an invented tool', 'invented', '{}', '알 수 없는 도구입니다: invented. 다른 방법으로 답하세요.'],
    ['a JSON array', 'known', '[1]', '인자를 JSON으로 해석하지 못했습니다. 인자를 다시 정확한 JSON으로 보내세요.'],
    ['broken JSON', 'known', '{"a":', '인자를 JSON으로 해석하지 못했습니다. 인자를 다시 정확한 JSON으로 보내세요.'],
  ])('answers %s with a fixed message and goes on', async (_, name, args, message) => {
    const known = makeTool('known', { content: 'ran' })
    const turn = await runTurn([{ calls: [{ name, arguments: args, id: 'x' }, { name: 'known', id: 'y' }] }, { text: ['ok'] }], { tools: [known] })
    await turn.run
    expect(turn.sent[1].messages.slice(-2)).toEqual([
      { role: 'tool', tool_call_id: 'x', content: message },
      { role: 'tool', tool_call_id: 'y', content: 'ran' },
    ])
    expect(turn.results).toEqual(['known@0.1: ran'])
  })

  it('parses an empty object inside a json code fence', async () => {
    const known = makeTool('known', { content: 'ran' })
    const turn = await runTurn([{ calls: [{ name: 'known', arguments: '```json\n{}\n```' }] }, { text: ['ok'] }], { tools: [known] })
    await turn.run
    expect(known.calls).toEqual([{}])
  })

  it('hands a failing tool\'s error to the model instead of ending the turn', async () => {
    const broken = makeTool('broken', async () => {
      throw new Error('디스크 없음')
    })
    const turn = await runTurn([{ calls: [{ name: 'broken', id: 'b' }] }, { text: ['sorry'] }], { tools: [broken] })
    await turn.run
    expect(turn.sent[1].messages.at(-1)).toEqual({ role: 'tool', tool_call_id: 'b', content: '도구 실행에 실패했습니다: 디스크 없음' })
  })
})

describe('runChatAgent ending early', () => {
  it('stops after the step when the server refuses tools', async () => {
    const tool = makeTool('t', { content: '' })
    const turn = await runTurn([{ text: ['plain answer'], toolsUnsupported: true }], { tools: [tool] })
    await turn.run
    expect(turn.sent).toHaveLength(1)
    expect(turn.events.slice(-2)).toEqual(['done step-0 answer', 'unsupported'])
  })

  it('rejects with the abort error when a confirmation is cancelled, running nothing after it', async () => {
    const asking = makeTool('asking', async () => {
      throw abortError()
    })
    const after = makeTool('after', { content: 'x' })
    const turn = await runTurn([{ calls: [{ name: 'asking' }, { name: 'after' }] }], { tools: [asking, after] })
    await expect(turn.run).rejects.toMatchObject({ name: 'AbortError' })
    expect(after.calls).toEqual([])
    expect(turn.sent).toHaveLength(1)
  })

  it('rejects with the abort error when the signal fires during a tool, asking the model nothing more', async () => {
    const controller = new AbortController()
    const slow = makeTool('slow', async () => {
      controller.abort()
      return { content: 'late' }
    })
    const turn = await runTurn([{ calls: [{ name: 'slow' }] }, { text: ['never'] }], { tools: [slow], signal: controller.signal })
    await expect(turn.run).rejects.toMatchObject({ name: 'AbortError' })
    expect(turn.sent).toHaveLength(1)
    expect(turn.results).toEqual([])
  })

  it('rejects with the client\'s error when a request fails', async () => {
    const turn = await runTurn([{ fail: new Error('AI API error 500 (llm.test)') }])
    await expect(turn.run).rejects.toThrow('AI API error 500 (llm.test)')
  })
})
