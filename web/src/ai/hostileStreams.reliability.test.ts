import { beforeEach, describe, expect, it, vi } from 'vitest'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../host/testing/reliabilityRuns'
import { randomPieces, serveBodies as serveScripted, type ScriptedBody } from '../host/testing/scriptedHttp'
import { WAIT_LIMIT_MS } from '../host/testing/waitLimit'
import { runChatAgent } from './chat/chatAgent'
import type { ChatTool } from './chat/chatTool'
import { MAX_ANSWER_CHARS, MAX_EVENT_LINE_CHARS, streamChat } from './streamChat'

vi.mock('./chat/builtinChatModel', () => ({ refreshBuiltinChatModel: vi.fn(async () => undefined) }))

const ENDPOINT = 'http://llm.test/v1/chat/completions'
const HEAVY_WAIT_MS = 60_000
const kit = useTestKit()
const encoder = new TextEncoder()

const serveBodies = (...bodies: (() => ScriptedBody)[]) => serveScripted(kit.bridge, ENDPOINT, ...bodies)

const event = (value: unknown) => `data: ${JSON.stringify(value)}\n\n`
const content = (text: string) => event({ choices: [{ delta: { content: text } }] })

function* repeated(chunk: Uint8Array, times: number, then = ''): Generator<Uint8Array> {
  for (let i = 0; i < times; i++) yield chunk
  if (then) yield encoder.encode(then)
}

const JUNK_LINES = ['data: {', 'data: [1,2]', 'data: null', 'data: 17', 'data: {"choices": 5}', 'data: {"choices": [null]}',
  'data: {"choices": "abc"}', 'data: {"choices": [{"delta": "x"}]}', 'data: {"choices": [{"delta": {"content": {"a": 1}}}]}',
  'data: {"choices": [{"delta": {"tool_calls": [null, 3, {"index": "x", "function": 9}]}}]}', ': comment', 'event: ping',
  'id: 7', 'retry: x', 'data:', 'garbage without a field', '\u0000\u0001', 'data: [DONE]']

/// A good answer with junk events between its pieces.
function brokenEvents(random: SeededRandom, words: string[]): Uint8Array {
  let text = ''
  for (const word of words) {
    for (let i = random.int(3); i > 0; i--) text += `${random.pick(JUNK_LINES)}\n`
    text += content(word)
  }
  return encoder.encode(text)
}

/// Valid text with bytes that are no UTF-8 in the middle.
function invalidUtf8(random: SeededRandom): Uint8Array {
  const bad = random.pick([[0xff], [0xfe, 0xfe], [0xc0, 0xaf], [0xed, 0xa0, 0x80], [0xe2, 0x82]])
  const before = encoder.encode('data: {"choices":[{"delta":{"content":"앞')
  const after = encoder.encode('뒤"}}]}\n\n' + content(' 끝'))
  return Uint8Array.from([...before, ...bad, ...after])
}

/// What the caller saw: the text kept (the first chunks when limited), the error, and the length of all text handed on.
type Outcome = { text: string; error: string | null; finishReason: string | null; length: number }

/// Runs one stream to its end or to the wait limit; a hang or a programming error is the fault counted.
async function streamOnce(onChunkLimit?: number, waitLimitMs = WAIT_LIMIT_MS): Promise<Outcome | 'hang' | 'crash'> {
  const chunks: string[] = []
  let length = 0
  const run = streamChat([{ role: 'user', content: '안녕' }], {
    onChunk: (text) => {
      length += text.length
      if (onChunkLimit === undefined || chunks.length < onChunkLimit) chunks.push(text)
    },
  }).then(
    (result) => ({ text: chunks.join(''), error: null, finishReason: result.finishReason, length }),
    (error: unknown) => ({ text: chunks.join(''), error: error instanceof Error ? `${error.name}: ${error.message}` : String(error), finishReason: null, length }),
  )
  let timer: ReturnType<typeof setTimeout> | undefined
  const limit = new Promise<'hang'>((resolve) => (timer = setTimeout(() => resolve('hang'), waitLimitMs)))
  const outcome = await Promise.race([run, limit]).finally(() => clearTimeout(timer))
  if (outcome !== 'hang' && /^(TypeError|RangeError|ReferenceError)/.test(outcome.error ?? '')) return 'crash'
  return outcome
}

/// Counts the hangs and crashes among outcomes; a count of one fails the test at once with `what`.
function faultTally(what: string) {
  const tally = {
    faults: 0,
    count: (outcome: Outcome | 'hang' | 'crash'): Outcome => {
      if (outcome === 'hang' || outcome === 'crash') {
        tally.faults++
        throw new Error(`${outcome} (${what})`)
      }
      return outcome
    },
  }
  return tally
}

beforeEach(async () => {
  await updateAppSettings({ ai_util_api_url: ENDPOINT, ai_util_model: 'fake/small', ai_chat_api_url: ENDPOINT, ai_chat_model: 'fake/small' })
})

describe('hostile LLM streams', () => {
  it('ends every broken, garbled or failing stream with the partial answer or an error', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(5, 1)
    const random = seededRandom(seed)
    const tally = faultTally(run())
    const count = tally.count
    for (let i = 0; i < runs; i++) {
      const words = Array.from({ length: 3 + random.int(6) }, (_, n) => `낱말${n} `)
      serveBodies(() => randomPieces(brokenEvents(random, words), random))
      expect(count(await streamOnce()), `broken events (${run()})`).toMatchObject({ text: words.join(''), error: null })

      serveBodies(() => randomPieces(invalidUtf8(random), random))
      const utf8 = count(await streamOnce())
      expect([utf8.error, utf8.text.startsWith('앞'), utf8.text.endsWith('뒤 끝'), utf8.text.includes('\ufffd')], `invalid UTF-8 (${run()})`)
        .toEqual([null, true, true, true])

      // The server refuses the key after the answer began, or the connection drops.
      const cut = random.int(3)
      serveBodies(() => [...[0, 1, 2].map((n) => encoder.encode(content(`조각${n} `))).slice(0, cut + 1),
        encoder.encode(event({ error: { code: 401, message: 'invalid api key' } }))][Symbol.iterator]())
      expect(count(await streamOnce()), `a 401 inside the stream (${run()})`)
        .toMatchObject({ error: 'Error: AI API error 401 (llm.test)', text: ['조각0 ', '조각1 ', '조각2 '].slice(0, cut + 1).join('') })
      serveBodies(() => [encoder.encode(content('반쯤 ')), new Error('connection reset by peer')][Symbol.iterator]())
      expect(count(await streamOnce()), `a dropped connection (${run()})`).toMatchObject({ error: 'Error: connection reset by peer', text: '반쯤 ' })
    }
    printFigure('llm_stream_hangs_and_crashes', tally.faults, 'streams')
    expect(tally.faults).toBe(0)
  })

  // Each of these moves megabytes through the bridge: a loaded machine gets a minute for each.
  it('reads endless lines, answers and bodies in bounded memory and ends them', { timeout: 240_000 }, async () => {
    const megabyte = encoder.encode('a'.repeat(1 << 20))
    const tally = faultTally('one run')
    const count = tally.count
    // A hundred megabytes in one line that never ends, then one good event.
    const oneLine = serveBodies(() => repeated(megabyte, 100, `\n${content('살아남음')}`))
    expect(count(await streamOnce(undefined, HEAVY_WAIT_MS)), `an endless line`).toMatchObject({ text: '살아남음', error: null })
    expect(oneLine.bytes).toBeGreaterThan(100 * MAX_EVENT_LINE_CHARS)

    // A hundred megabytes of answer: cut once the answer is longer than any real one.
    const piece = encoder.encode(content('가'.repeat(4000)).repeat(16))
    const hundred = serveBodies(() => repeated(piece, Math.ceil((100 << 20) / piece.length)))
    const long = count(await streamOnce(4, HEAVY_WAIT_MS))
    expect([long.error, long.finishReason], `a 100 MB answer`).toEqual([null, 'length'])
    expect(long.length).toBeLessThanOrEqual(MAX_ANSWER_CHARS + 16 * 4000)
    expect([hundred.bytes < 20 << 20, hundred.cancelled]).toEqual([true, 1])

    // A body that never ends, tool arguments and all.
    const argument = encoder.encode(event({ choices: [{ delta: { tool_calls: [{ index: 0, id: 'c', function: { name: 'n', arguments: 'x'.repeat(8000) } }] } }] }))
    const endless = serveBodies(() => repeated(argument, Number.MAX_SAFE_INTEGER))
    expect(count(await streamOnce(undefined, HEAVY_WAIT_MS)), `an endless body`).toMatchObject({ error: null, finishReason: 'length' })
    expect(endless.bytes).toBeLessThan(2 * MAX_ANSWER_CHARS)
    printFigure('llm_endless_stream_hangs', tally.faults, 'streams')
    expect(tally.faults).toBe(0)
  })

  it('keeps the chat usable after a malformed tool call and a stream that failed halfway', async () => {
    let ran = 0
    const tool: ChatTool = {
      name: 'search_notes',
      description: '노트 검색',
      parameters: { type: 'object', properties: {} },
      run: async () => {
        ran++
        return { content: '결과' }
      },
    } as ChatTool
    const call = event({ choices: [{ delta: { tool_calls: [{ index: 0, id: 'c1', function: { name: 'search_notes', arguments: '{"query": "회의' } }] } }] })
    serveBodies(
      () => [encoder.encode(call)][Symbol.iterator](),
      () => [encoder.encode(content('다시 답합니다'))][Symbol.iterator](),
      () => [encoder.encode(content('중간까지 ')), encoder.encode(event({ error: { code: 401 } }))][Symbol.iterator](),
      () => [encoder.encode(content('다음 질문에 답합니다'))][Symbol.iterator](),
    )
    const turn = () => {
      const shown: string[] = []
      const done = runChatAgent({ system: '시스템', history: [{ role: 'user', content: '질문' }], tools: [tool], ctx: {} as never,
        onChunk: (text) => shown.push(text) })
      return done.then(() => ({ shown: shown.join(''), error: null }), (error: Error) => ({ shown: shown.join(''), error: error.message }))
    }
    expect(await turn()).toEqual({ shown: '다시 답합니다', error: null })
    expect(ran).toBe(0)
    expect(await turn()).toEqual({ shown: '중간까지 ', error: 'AI API error 401 (llm.test)' })
    expect(await turn()).toEqual({ shown: '다음 질문에 답합니다', error: null })
  })
})
