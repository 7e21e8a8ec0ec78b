/// The batch read's raw answer: a 32-bit little-endian length and that many bytes of the JSON index,
/// then the texts' UTF-8 bytes back to back, which are decoded once and cut by the index's lengths.
import type { VaultFile } from './vaultBridge'

/// A file in the index: null when it does not exist, else its time, size, hash and the length of its
/// text in UTF-16 units and in UTF-8 bytes.
export type ReadIndexEntry = [mtime_ms: number, size: number, hash: string, length: number, byteLength: number] | null

/// The index and every text as one string: plain data, which a worker can hand back as it is.
export interface DecodedReadAnswer {
  index: ReadIndexEntry[]
  texts: string
}

// A byte-order mark opening the first text is text like any other, so it is kept.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

function indexEnd(answer: Uint8Array): number {
  return 4 + new DataView(answer.buffer, answer.byteOffset, answer.byteLength).getUint32(0, true)
}

/// The costly half of reading the answer. Throws when the texts are not UTF-8.
export function decodeReadAnswer(answer: Uint8Array): DecodedReadAnswer {
  const end = indexEnd(answer)
  return { index: JSON.parse(utf8.decode(answer.subarray(4, end))) as ReadIndexEntry[], texts: utf8.decode(answer.subarray(end)) }
}

/// The files in the order of `rels`, null for one that does not exist, each text cut from the decoded
/// texts and keeping a view of its bytes in `answer`.
export function cutReadAnswer(rels: readonly string[], answer: Uint8Array, { index, texts }: DecodedReadAnswer): (VaultFile | null)[] {
  const bytes = answer.subarray(indexEnd(answer))
  let at = 0
  let byteAt = 0
  return index.map((entry, position) => {
    if (!entry) return null
    const [mtime_ms, size, hash, length, byteLength] = entry
    const text = texts.slice(at, (at += length))
    return { rel: rels[position], mtime_ms, size, hash, text, bytes: bytes.subarray(byteAt, (byteAt += byteLength)) }
  })
}
