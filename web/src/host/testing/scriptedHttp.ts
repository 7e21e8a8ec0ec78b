/// The shell's HTTP plugin answering every request with the next scripted body, so that page code
/// reads it the way it reads a network stream, chunk by chunk. Not for the page bundle.
import type { FakeBridge } from './fakeBridge'

/// What one answer's body sends: byte chunks, or a failure of the connection.
export type ScriptedBody = Iterator<Uint8Array | Error>

export interface ScriptedHttp {
  /// Bytes handed out, over all bodies.
  bytes: number
  /// Bodies the reader cancelled.
  cancelled: number
  requests: number
}

/// Answers request n with status 200 and body n (the last body for every later request).
export function serveBodies(bridge: FakeBridge, url: string, ...bodies: (() => ScriptedBody)[]): ScriptedHttp {
  const served = { bytes: 0, cancelled: 0, requests: 0 }
  const open = new Map<number, ScriptedBody>()
  let rid = 1
  bridge.handle('plugin:http|fetch', () => rid++)
  bridge.handle('plugin:http|fetch_send', () => {
    const body = (bodies[served.requests] ?? bodies[bodies.length - 1])()
    served.requests++
    const bodyRid = rid++
    open.set(bodyRid, body)
    return { status: 200, statusText: 'OK', url, headers: [['content-type', 'text/event-stream']], rid: bodyRid }
  })
  bridge.handle('plugin:http|fetch_read_body', (payload) => {
    const next = open.get((payload as { rid: number }).rid)?.next()
    if (!next || next.done) return new Uint8Array([1])
    if (next.value instanceof Error) throw next.value.message
    served.bytes += next.value.length
    const chunk = new Uint8Array(next.value.length + 1)
    chunk.set(next.value)
    return chunk
  })
  bridge.handle('plugin:http|fetch_cancel_body', (payload) => {
    open.delete((payload as { rid: number }).rid)
    served.cancelled++
    return null
  })
  bridge.handle('plugin:http|fetch_cancel', () => null)
  return served
}

/// The bytes cut into pieces of 1 to `largest` bytes at places `random` picks, multi-byte characters included.
export function* randomPieces(bytes: Uint8Array, random: { int(n: number): number }, largest = 48): Generator<Uint8Array> {
  for (let at = 0; at < bytes.length; ) {
    const size = 1 + random.int(largest)
    yield bytes.subarray(at, at + size)
    at += size
  }
}
