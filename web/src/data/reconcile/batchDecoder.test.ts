import fs from 'node:fs'
import path from 'node:path'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../testing/testKit'
import { vaultReadEntries, type VaultFile } from '../vaultBridge'
import { parseItemFile, serializeItemFile } from '../vaultFiles'
import { readEntriesDecoded, resetBatchDecoderForTests, WORKER_MIN_FILES } from './batchDecoder'
import { answerDecodeRequest, type DecodeAnswer, type DecodeRequest } from './decodedBatch'
import { parsedItemFile } from './parsedItemFiles'

const kit = useTestKit()
afterEach(() => {
  resetBatchDecoderForTests()
  vi.unstubAllGlobals()
})

type WorkerBehaviour = 'answers' | 'fails to load' | 'cannot decode'

/// The page's Worker as the tests see it: the worker's own handler behind a structured-clone wire,
/// or a worker that fails in one of the ways a page may meet.
function stubWorker(behaviour: WorkerBehaviour): { started: () => number; requests: () => number } {
  let started = 0
  let requests = 0
  class WireWorker {
    onmessage: ((event: { data: DecodeAnswer }) => void) | null = null
    onerror: (() => void) | null = null
    onmessageerror: (() => void) | null = null
    constructor() {
      started++
    }
    postMessage(message: DecodeRequest): void {
      requests++
      const request = structuredClone(message)
      setTimeout(() => {
        if (behaviour === 'fails to load') this.onerror?.()
        const answer = behaviour === 'answers' ? answerDecodeRequest(request) : { id: request.id, decoded: null }
        this.onmessage?.({ data: structuredClone(answer) })
      }, 0)
    }
    terminate(): void {}
  }
  vi.stubGlobal('Worker', WireWorker)
  return { started: () => started, requests: () => requests }
}

const FOLDER = 'notes/Work.aaaaaaaaaaaaaaa1'

function card(uid: string, body: string): string {
  return serializeItemFile({ id: uid, kind: 'memo', title: '메모 🙂', completed: false, hidden: false, favorite: false,
    created: '2026-03-01T10:00:00.000+09:00', updated: '2026-03-01T10:00:00.000+09:00', deps: ['bbbbbbbbbbbbbbb0'] }, body)
}

/// A batch large enough for the worker: card files with multi-byte bodies, with line breaks of both
/// kinds and without a body, a card whose front matter does not parse, a side file, a missing file.
function writeBatch(): string[] {
  const rels: string[] = []
  for (let at = 0; rels.length < WORKER_MIN_FILES; at++) {
    const uid = 'b' + at.toString(16).padStart(15, '0')
    const texts = [card(uid, `할 일 ${at}\n- [ ] 🙂 ${at}`), card(uid, `줄\r\n다음 ${at}`).replace(/\n/g, '\r\n'), card(uid, ''),
      '---\nid: not a uid\n---\n본문', JSON.stringify({ item: uid, cards: [] })]
    const text = texts[at % texts.length]
    const rel = at % texts.length === 4 ? `.lumoranote/cards/${uid}.json` : `${FOLDER}/메모-${at}.${uid}.md`
    const file = path.join(kit.vault.root, ...rel.split('/'))
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, text)
    rels.push(rel)
  }
  rels.splice(3, 0, `${FOLDER}/gone.bbbbbbbbbbbbbbbf.md`)
  return rels
}

const seen = (files: (VaultFile | null)[]) =>
  files.map((file) => file && { ...file, bytes: new TextDecoder('utf-8', { ignoreBOM: true }).decode(file.bytes) })

function parsedOrError(file: VaultFile): unknown {
  try {
    return parsedItemFile(file)
  } catch (error) {
    return String(error)
  }
}

function parseOrError(text: string): unknown {
  try {
    return parseItemFile(text)
  } catch (error) {
    return String(error)
  }
}

describe('batch reads decoded off the main thread', () => {
  it.each<WorkerBehaviour>(['answers', 'fails to load', 'cannot decode'])(
    'a worker that %s gives the files and parsed cards of the main thread, and no second worker starts',
    async (behaviour) => {
      const worker = stubWorker(behaviour)
      const rels = writeBatch()
      const expected = seen(await vaultReadEntries(rels))
      for (let round = 0; round < 2; round++) {
        const files = await readEntriesDecoded(rels)
        expect(seen(files)).toEqual(expected)
        for (const file of files) {
          if (file?.rel.endsWith('.md')) expect(parsedOrError(file)).toEqual(parseOrError(file.text))
        }
      }
      expect(worker.started()).toBe(1)
      expect(worker.requests()).toBe(behaviour === 'fails to load' ? 1 : 2)
    },
  )

  it('leaves a small batch to the main thread', async () => {
    const worker = stubWorker('answers')
    const rels = writeBatch().slice(0, WORKER_MIN_FILES - 1)
    expect(seen(await readEntriesDecoded(rels))).toEqual(seen(await vaultReadEntries(rels)))
    expect(worker.started()).toBe(0)
  })

  it('answers a batch that is not UTF-8 with null, so that the main thread meets the failure', () => {
    const index = new TextEncoder().encode(JSON.stringify([[0, 2, 'hash', 2, 2]]))
    const answer = new Uint8Array([...new Uint8Array(new Uint32Array([index.length]).buffer), ...index, 0xff, 0xfe])
    expect(answerDecodeRequest({ id: 7, rels: ['notes/a.md'], answer })).toEqual({ id: 7, decoded: null })
  })
})
