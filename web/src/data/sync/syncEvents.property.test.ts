import { describe, expect, it } from 'vitest'
import { corpusInputs } from '../../host/testing/propertyCorpus'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../../host/testing/reliabilityRuns'
import { randomPieces, serveBodies } from '../../host/testing/scriptedHttp'
import { useTestKit } from '../testing/testKit'
import { openEvents } from './syncClient'

const kit = useTestKit()
const BASE = 'http://sync.test'
const CONNECTION = { baseUrl: BASE, keys: { accountId: 'a'.repeat(64), authKey: 'b'.repeat(64), encKeyRaw: new Uint8Array(32), pathKeyRaw: new Uint8Array(32) } }
const LINES = ['data: {"seq": 1}', 'data:{"seq":22}', 'data: {"seq": 3.5}', 'data: {"seq": "4"}', 'data: {', 'data: null', 'data: [5]',
  ': ping', 'event: changes', 'id: 6', '', 'data: {"seq": -7}', '  data: {"seq": 8}  ', 'data: {"other": 9}', '데이터', '\u0000']

/// The sequence numbers a well-behaved reader finds in the whole text.
function announced(text: string): number[] {
  const seqs: number[] = []
  const lines = text.split('\n')
  lines.pop()
  for (const raw of lines) {
    const line = raw.replace(/\r$/, '').trim()
    if (!line.startsWith('data:')) continue
    try {
      const seq = (JSON.parse(line.slice(5).trim()) as { seq?: unknown } | null)?.seq
      if (typeof seq === 'number') seqs.push(seq)
    } catch {
      // Not JSON: nothing announced.
    }
  }
  return seqs
}

function generated(random: SeededRandom): string {
  return Array.from({ length: random.int(20) }, () => random.pick(LINES) + random.pick(['\n', '\r\n', '\n\n'])).join('')
}

describe('sync event stream reader', () => {
  it('announces the same sequence numbers however the stream is cut into pieces', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(100, 300)
    const random = seededRandom(seed)
    const inputs = [...corpusInputs('server-sent-events').map((input) => input.text), ...Array.from({ length: runs }, () => generated(random))]
    let wrong = 0
    for (const text of inputs) {
      serveBodies(kit.bridge, `${BASE}/sync/v1/a/${CONNECTION.keys.accountId}/events`, () => randomPieces(new TextEncoder().encode(text), random, 16))
      const seqs: number[] = []
      await openEvents(CONNECTION, (seq) => seqs.push(seq), new AbortController().signal)
      if (JSON.stringify(seqs) !== JSON.stringify(announced(text))) wrong++
      expect(seqs, `${JSON.stringify(text)} (${run()})`).toEqual(announced(text))
    }
    printFigure('sync_event_reader_wrong_streams', wrong, 'streams')
  })
})
