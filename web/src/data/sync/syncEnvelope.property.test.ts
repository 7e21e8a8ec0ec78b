import { describe, expect, it } from 'vitest'
import { corpusInputs } from '../../host/testing/propertyCorpus'
import { printFigure, reliabilityRuns, seededRandom } from '../../host/testing/reliabilityRuns'
import { decryptEnvelope, encryptEnvelope } from './syncEnvelope'
import type { SyncKeys } from './syncKeys'

const KEYS: SyncKeys = {
  accountId: '1'.repeat(64),
  authKey: '2'.repeat(64),
  encKeyRaw: seededRandom(7).bytes(32),
  pathKeyRaw: seededRandom(8).bytes(32),
}
const FILE_ID = 'f'.repeat(64)
const OWN_REFUSALS = ['blob too short', 'bad envelope header', 'bad envelope']

// The reader's own refusals, or the cipher's, whose wording is the platform's.
const isRefusal = (error: unknown) => error instanceof Error && (OWN_REFUSALS.includes(error.message) || error.name === 'OperationError')

/// Seals a plaintext as a well-encrypted envelope, so the reader's header checks meet it.
async function sealed(plain: Uint8Array<ArrayBuffer>): Promise<Uint8Array> {
  const iv = seededRandom(plain.length).bytes(12)
  const key = await crypto.subtle.importKey('raw', KEYS.encKeyRaw, 'AES-GCM', false, ['encrypt'])
  const body = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: new TextEncoder().encode(FILE_ID) }, key, plain))
  return Uint8Array.from([...iv, ...body])
}

async function outcome(blob: Uint8Array): Promise<string> {
  return decryptEnvelope(KEYS, FILE_ID, blob).then(
    ({ rel, body }) => `read ${rel} ${body.length}`,
    (error: unknown) => (isRefusal(error) ? 'refused' : `fault: ${String(error)}`),
  )
}

describe('sync envelope reader', () => {
  it('refuses the saved and damaged envelopes with its own errors and reads the good ones whole', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(200, 500)
    const random = seededRandom(seed)
    const faults: string[] = []
    for (const input of corpusInputs('envelope')) {
      const result = await outcome(input.name.startsWith('sealed-') ? await sealed(input.bytes) : input.bytes)
      if (result.startsWith('fault')) faults.push(`${input.name}: ${result}`)
      if (input.name === 'sealed-valid') expect(result).toBe(`read notes/a.md ${new TextEncoder().encode('본문').length}`)
    }
    for (let i = 0; i < runs; i++) {
      const rel = `notes/${Array.from({ length: 1 + random.int(12) }, () => random.pick(['가', 'a', ' ', '"', '\\', '/', '😀', '.md'])).join('')}`
      const body = random.bytes(random.int(300))
      const envelope = await encryptEnvelope(KEYS, FILE_ID, rel, body)
      const read = await decryptEnvelope(KEYS, FILE_ID, envelope)
      expect([read.rel, [...read.body]], run()).toEqual([rel, [...body]])
      const damaged = Uint8Array.from(envelope)
      const cut = random.next() < 0.3
      if (cut) {
        const short = damaged.subarray(0, random.int(damaged.length))
        if ((await outcome(short)) !== 'refused') faults.push(`cut to ${short.length} of ${damaged.length}`)
      } else {
        damaged[random.int(damaged.length)] ^= 1 << random.int(8)
        if ((await outcome(damaged)) !== 'refused') faults.push(`a flipped bit in ${damaged.length} bytes`)
      }
      const plain = random.bytes(random.int(40))
      if ((await outcome(await sealed(plain))).startsWith('fault')) faults.push(`plaintext ${[...plain]}`)
    }
    printFigure('sync_envelope_reader_faults', faults.length, 'inputs')
    expect(faults, run()).toEqual([])
  })
})
