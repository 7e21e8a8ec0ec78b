/// The packed body of a statement batch for the shell's SQL plugin: the values travel as tagged bytes
/// instead of JSON, which spares page and shell most of their work on a batch of thousands of rows.
import type { SqlValue } from './sql'

/// What a packed batch carries beside its values, as the JSON form names it.
export interface PackedRunsHeader {
  db: string
  query: string
  runs: readonly number[]
  batch?: string
  after?: string
}

/// The tag byte before each value.
export const PACKED_TAG = { null: 0, integer: 1, real: 2, text: 3 } as const

const encoder = new TextEncoder()
const INT64_LIMIT = 2 ** 63
const WORD = 2 ** 32

/// Writes the text's UTF-8 bytes at `at`; answers their count, or -1 for text with a lone surrogate,
/// which has no UTF-8 form. Encoded by hand: in the browser this loop over one flat text costs less
/// than `encodeInto`, and far less than either over thousands of texts cut out of larger ones.
function writeUtf8(text: string, bytes: Uint8Array, at: number): number {
  const start = at
  for (let index = 0; index < text.length; index++) {
    let code = text.charCodeAt(index)
    if (code < 0x80) {
      bytes[at++] = code
    } else if (code < 0x800) {
      bytes[at++] = 0xc0 | (code >> 6)
      bytes[at++] = 0x80 | (code & 0x3f)
    } else if (code >= 0xd800 && code < 0xe000) {
      const low = text.charCodeAt(index + 1)
      if (code >= 0xdc00 || !(low >= 0xdc00 && low < 0xe000)) return -1
      index++
      code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00)
      bytes[at++] = 0xf0 | (code >> 18)
      bytes[at++] = 0x80 | ((code >> 12) & 0x3f)
      bytes[at++] = 0x80 | ((code >> 6) & 0x3f)
      bytes[at++] = 0x80 | (code & 0x3f)
    } else {
      bytes[at++] = 0xe0 | (code >> 12)
      bytes[at++] = 0x80 | ((code >> 6) & 0x3f)
      bytes[at++] = 0x80 | (code & 0x3f)
    }
  }
  return at - start
}

/// A 32-bit little-endian length and the header's JSON text; a 32-bit length and the UTF-8 bytes of
/// every text value back to back; then each value, run by run: a tag byte and, for an integer or
/// real, its 8 little-endian bytes, for text a 32-bit count of its UTF-16 code units, which it takes
/// from the texts in turn. The texts are joined into one before they are encoded, as a text cut out
/// of a larger one is slow to read character by character. `values` holds each run's own values, so
/// that a batch of thousands of runs is never copied into one flat list. Values bind as their JSON
/// form would: booleans as 1 and 0, integral numbers as integers, a number JSON has no text for as
/// null. Null when a value has no packed form (an array or object, text with a lone surrogate): the
/// batch then goes as JSON.
export function packRuns(header: PackedRunsHeader, values: readonly (readonly SqlValue[])[]): Uint8Array | null {
  const head = encoder.encode(JSON.stringify(header))
  const texts: string[] = []
  let textUnits = 0
  let valueBytes = 0
  for (const run of values) {
    for (let index = 0; index < run.length; index++) {
      const value = run[index]
      if (typeof value === 'string') {
        // A high surrogate at the end would pair with a low one starting the next text.
        const last = value.charCodeAt(value.length - 1)
        if (last >= 0xd800 && last < 0xdc00) return null
        texts.push(value)
        textUnits += value.length
        valueBytes += 5
      } else if (value !== null && typeof value === 'object') {
        return null
      } else {
        valueBytes += 9
      }
    }
  }
  const textsAt = 8 + head.length
  // A UTF-16 code unit takes at most 3 bytes, a pair of them 4.
  const bytes = new Uint8Array(textsAt + textUnits * 3 + valueBytes)
  const written = writeUtf8(texts.join(''), bytes, textsAt)
  if (written < 0) return null
  const view = new DataView(bytes.buffer)
  view.setUint32(0, head.length, true)
  bytes.set(head, 4)
  view.setUint32(4 + head.length, written, true)
  let at = textsAt + written
  for (const run of values) {
    // The commonest kinds first: a batch of rows is mostly nulls, text and small integers.
    for (let index = 0; index < run.length; index++) {
      const value = run[index]
      if (value === null) {
        bytes[at++] = PACKED_TAG.null
      } else if (typeof value === 'string') {
        bytes[at] = PACKED_TAG.text
        view.setUint32(at + 1, value.length, true)
        at += 5
      } else if (typeof value === 'number' && (value | 0) === value) {
        // A 32-bit integer's high word is its sign.
        bytes[at] = PACKED_TAG.integer
        view.setInt32(at + 1, value, true)
        view.setInt32(at + 5, value < 0 ? -1 : 0, true)
        at += 9
      } else if (typeof value === 'boolean' || (typeof value === 'number' && Number.isSafeInteger(value))) {
        // Two 32-bit halves: a BigInt for every integer would cost more than the rest of the value.
        const number = Number(value)
        const high = Math.floor(number / WORD)
        bytes[at] = PACKED_TAG.integer
        view.setUint32(at + 1, number - high * WORD, true)
        view.setInt32(at + 5, high, true)
        at += 9
      } else if (typeof value === 'number' && Number.isInteger(value) && value >= -INT64_LIMIT && value < INT64_LIMIT) {
        bytes[at] = PACKED_TAG.integer
        view.setBigInt64(at + 1, BigInt(value), true)
        at += 9
      } else if (typeof value === 'number' && Number.isFinite(value)) {
        bytes[at] = PACKED_TAG.real
        view.setFloat64(at + 1, value, true)
        at += 9
      } else {
        bytes[at++] = PACKED_TAG.null
      }
    }
  }
  // The transports send a view's own bytes, so the unused capacity stays behind.
  return bytes.subarray(0, at)
}
