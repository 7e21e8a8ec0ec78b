import { beforeEach, describe, expect, it } from 'vitest'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { corpusInputs } from '../host/testing/propertyCorpus'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../host/testing/reliabilityRuns'
import { randomPieces, serveBodies } from '../host/testing/scriptedHttp'
import { streamChat } from './streamChat'

const kit = useTestKit()
const ENDPOINT = 'http://llm.test/v1/chat/completions'

const event = (delta: unknown, finish?: string) => `data: ${JSON.stringify({ choices: [{ delta, ...(finish ? { finish_reason: finish } : {}) }] })}`
const EVENTS = [
  () => event({ content: '안녕' }), () => event({ content: '<thi' }), () => event({ content: 'nk>속' }), () => event({ content: '</th' }),
  () => event({ content: 'ink> 겉' }), () => event({ content: '<think>' }), () => event({ content: '😀' }), () => event({ content: '' }),
  () => event({ tool_calls: [{ index: 0, id: 'c0', function: { name: 'search', arguments: '{"q":' } }] }),
  () => event({ tool_calls: [{ index: 0, function: { arguments: '"회의"}' } }] }),
  () => event({ tool_calls: [{ id: 'c9', function: { name: 'other' } }] }), () => event({ reasoning: '생각' }),
  () => event({}, 'stop'), () => event({}, 'length'), () => 'data: [DONE]', () => ': ping', () => 'data: {', () => 'event: x',
]

function generated(random: SeededRandom): string {
  return Array.from({ length: random.int(24) }, () => random.pick(EVENTS)() + random.pick(['\n', '\r\n', '\n\n'])).join('')
}

async function read(body: Uint8Array, cut: (bytes: Uint8Array) => Iterator<Uint8Array>) {
  serveBodies(kit.bridge, ENDPOINT, () => cut(body))
  const chunks: string[] = []
  const result = await streamChat([{ role: 'user', content: '안녕' }], { onChunk: (text) => chunks.push(text) })
  return { text: chunks.join(''), ...result }
}

beforeEach(async () => {
  await updateAppSettings({ ai_util_api_url: ENDPOINT, ai_util_model: 'fake/small' })
})

describe('LLM event stream reader', () => {
  it('gives the same answer, tool calls and finish however the stream is cut into pieces', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(100, 300)
    const random = seededRandom(seed)
    const inputs = [...corpusInputs('server-sent-events').map((input) => input.bytes),
      ...Array.from({ length: runs }, () => new TextEncoder().encode(generated(random)))]
    let wrong = 0
    for (const body of inputs) {
      const whole = await read(body, (bytes) => [bytes][Symbol.iterator]())
      const cut = await read(body, (bytes) => randomPieces(bytes, random, 12))
      if (JSON.stringify(cut) !== JSON.stringify(whole)) wrong++
      expect(cut, `${JSON.stringify(new TextDecoder().decode(body))} (${run()})`).toEqual(whole)
      expect(whole.text, 'an opening think tag is never shown').not.toContain('<think>')
    }
    printFigure('llm_stream_reader_wrong_streams', wrong, 'streams')
  })
})
