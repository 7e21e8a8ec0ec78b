/// Reads vault files in one call and, for a large batch, decodes the answer in a worker, so that the
/// page's main thread plans and packs the batch before while the texts are decoded and the card files
/// parsed. Where the page has no worker, or the worker fails, the main thread decodes, as
/// `vaultReadEntries` does.
import { cutReadAnswer, decodeReadAnswer } from '../readEntriesAnswer'
import { vaultReadEntriesAnswer, type VaultFile } from '../vaultBridge'
import { decodedBatchFiles, type DecodeAnswer, type DecodedBatch } from './decodedBatch'

/// Below this many files a batch decodes sooner on the main thread than it travels to a worker.
export const WORKER_MIN_FILES = 64

// Undefined until first needed; null when the page has none or it failed.
let worker: Worker | null | undefined
let nextId = 0
const waiting = new Map<number, (decoded: DecodedBatch | null) => void>()

function giveUpWorker(failed: Worker): void {
  failed.terminate()
  if (worker === failed) worker = null
  for (const done of waiting.values()) done(null)
  waiting.clear()
}

function decodeWorker(): Worker | null {
  if (worker !== undefined) return worker
  worker = null
  if (typeof Worker === 'undefined') return null
  try {
    const started = new Worker(new URL('./decodeBatch.worker.ts', import.meta.url))
    started.onmessage = ({ data }: MessageEvent<DecodeAnswer>) => {
      waiting.get(data.id)?.(data.decoded)
      waiting.delete(data.id)
    }
    // A worker that cannot load or throws leaves this and every later batch to the main thread.
    started.onerror = () => giveUpWorker(started)
    started.onmessageerror = () => giveUpWorker(started)
    worker = started
  } catch {
    // No worker here (a policy or engine refusing it): the main thread decodes.
  }
  return worker
}

/// The batch decoded by `to`, or null when it could not be.
function decodeOffThread(to: Worker, rels: string[], answer: Uint8Array): Promise<DecodedBatch | null> {
  if (worker !== to) return Promise.resolve(null)
  const id = nextId++
  return new Promise((resolve) => {
    waiting.set(id, resolve)
    try {
      // Copied, not handed over: the page keeps the bytes for the database.
      to.postMessage({ id, rels, answer })
    } catch {
      waiting.delete(id)
      resolve(null)
    }
  })
}

/// As `vaultReadEntries`: the files in the order of `rels`, null for one that does not exist;
/// rejects when any of them cannot be read as UTF-8 text.
export async function readEntriesDecoded(rels: string[]): Promise<(VaultFile | null)[]> {
  if (rels.length === 0) return []
  // Started before the answer is asked for, so that it loads while the shell reads.
  const offThread = rels.length >= WORKER_MIN_FILES ? decodeWorker() : null
  const answer = await vaultReadEntriesAnswer(rels)
  const decoded = offThread ? await decodeOffThread(offThread, rels, answer) : null
  return decoded ? decodedBatchFiles(rels, answer, decoded) : cutReadAnswer(rels, answer, decodeReadAnswer(answer))
}

/// Forgets the worker; for tests, which may put one of their own in place.
export function resetBatchDecoderForTests(): void {
  if (worker) giveUpWorker(worker)
  worker = undefined
}
