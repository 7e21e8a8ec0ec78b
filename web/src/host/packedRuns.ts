/// The packed body of a statement batch for the shell's SQL plugin: the values travel as tagged bytes
/// instead of JSON, which spares page and shell most of their work on a batch of thousands of rows.
import type { SqlValue } from './sql'

/// What a packed batch carries beside its values, as the JSON form names it.
export interface PackedRunsHeader {
  db: string
  query: string
  runs: readonly number[]
}

/// The tag byte before each value.
export const PACKED_TAG = { null: 0, integer: 1, real: 2, text: 3 } as const

const encoder = new TextEncoder()
const LONE_SURROGATE = /\p{Cs}/u
const INT64_LIMIT = 2 ** 63

/// A 32-bit little-endian length and the header's JSON text, then each value: a tag byte and, for an
/// integer or real, its 8 little-endian bytes, for text a 32-bit length and its UTF-8 bytes. Values
/// bind as their JSON form would: booleans as 1 and 0, integral numbers as integers, a number JSON
/// has no text for as null. Null when a value has no packed form (an array or object, text with a
/// lone surrogate): the batch then goes as JSON.
export function packRuns(header: PackedRunsHeader, values: readonly SqlValue[]): Uint8Array | null {
  const head = encoder.encode(JSON.stringify(header))
  let capacity = 4 + head.length
  for (const value of values) {
    if (typeof value === 'string') {
      if (LONE_SURROGATE.test(value)) return null
      capacity += 5 + value.length * 3
    } else if (value !== null && typeof value === 'object') {
      return null
    } else {
      capacity += 9
    }
  }
  const bytes = new Uint8Array(capacity)
  const view = new DataView(bytes.buffer)
  view.setUint32(0, head.length, true)
  bytes.set(head, 4)
  let at = 4 + head.length
  for (const value of values) {
    if (typeof value === 'string') {
      bytes[at] = PACKED_TAG.text
      const { written } = encoder.encodeInto(value, bytes.subarray(at + 5))
      view.setUint32(at + 1, written, true)
      at += 5 + written
    } else if (typeof value === 'boolean' || (typeof value === 'number' && Number.isInteger(value) && value >= -INT64_LIMIT && value < INT64_LIMIT)) {
      bytes[at] = PACKED_TAG.integer
      view.setBigInt64(at + 1, BigInt(Number(value)), true)
      at += 9
    } else if (typeof value === 'number' && Number.isFinite(value)) {
      bytes[at] = PACKED_TAG.real
      view.setFloat64(at + 1, value, true)
      at += 9
    } else {
      bytes[at] = PACKED_TAG.null
      at += 1
    }
  }
  // A copy of its own: a script message carries the whole buffer of a view.
  return bytes.slice(0, at)
}
