import { afterEach, describe, expect, it, vi } from 'vitest'
import { NotionMcpError } from './notionMcpError'
import { findJsonRpcResponse, readSseResponse } from './notionSse'

/// A stream of the text's UTF-8 bytes cut at the given byte offsets; `hold` keeps it open after.
function cutStream(text: string, cuts: number[], options: { hold?: boolean } = {}) {
  const bytes = new TextEncoder().encode(text)
  const bounds = [0, ...cuts, bytes.length]
  const chunks = bounds.slice(1).map((end, index) => bytes.slice(bounds[index], end))
  let cancelled = false
  let reads = 0
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      const next = chunks[reads++]
      if (next) controller.enqueue(next)
      else if (!options.hold) controller.close()
      else return new Promise<void>(() => undefined)
    },
    cancel() {
      cancelled = true
    },
  }, { highWaterMark: 0 })
  return { response: new Response(stream, { headers: { 'content-type': 'text/event-stream' } }), cancelled: () => cancelled, reads: () => reads }
}

const event = (data: unknown, breakLine = '\n') => `event: message${breakLine}data: ${JSON.stringify(data)}${breakLine}${breakLine}`
const reply = { jsonrpc: '2.0', id: 7, result: { content: [{ type: 'text', text: '한글 본문' }] } }
const notice = { jsonrpc: '2.0', method: 'notifications/progress', params: {} }

afterEach(() => vi.useRealTimers())

describe('readSseResponse', () => {
  const lf = event(notice) + event(reply)
  const crlf = event(notice, '\r\n') + event(reply, '\r\n')
  const crlfReplyAt = new TextEncoder().encode(event(notice, '\r\n')).length
  it.each([
    ['LF framing in one chunk', lf, []],
    ['LF framing cut between the two line breaks', lf, [new TextEncoder().encode(lf).length - 1]],
    ['CRLF framing in one chunk', crlf, []],
    ['CRLF framing cut inside its blank line', crlf, [crlfReplyAt - 3, crlfReplyAt - 1]],
    ['CRLF framing cut inside a Korean character', crlf, [new TextEncoder().encode(crlf).indexOf(0xea) + 1]],
    ['a data line split over every byte', event(reply), Array.from({ length: 40 }, (_, i) => i + 1)],
  ])('finds the response in %s', async (_, text, cuts) => {
    const stream = cutStream(text, cuts, { hold: true })
    await expect(readSseResponse(stream.response, 7)).resolves.toEqual(reply)
    // Found while the server still holds the stream open: the read ends there and closes it.
    expect(stream.cancelled()).toBe(true)
  })

  it('reads a last event without its closing blank line when the stream ends', async () => {
    const text = event(notice, '\r\n') + `data: ${JSON.stringify(reply)}`
    await expect(readSseResponse(cutStream(text, [5]).response, 7)).resolves.toEqual(reply)
  })

  it('gives null for a stream that ends without the response', async () => {
    await expect(readSseResponse(cutStream(event(notice), []).response, 7)).resolves.toBeNull()
  })

  it('fails after 60 s without a chunk', async () => {
    vi.useFakeTimers()
    const stream = cutStream(': ping\n\n', [], { hold: true })
    const reading = readSseResponse(stream.response, 7)
    const failure = expect(reading).rejects.toThrow(new NotionMcpError('노션 응답을 기다리다 시간이 초과되었습니다.'))
    await vi.advanceTimersByTimeAsync(60_000)
    await failure
    expect(stream.cancelled()).toBe(true)
  })

  it('ends a stream of keep-alive comments after 120 s in all', async () => {
    vi.useFakeTimers()
    let sent = 0
    const stream = new ReadableStream<Uint8Array>({
      async pull(controller) {
        await new Promise((resolve) => setTimeout(resolve, 30_000))
        sent++
        controller.enqueue(new TextEncoder().encode(': keep-alive\n\n'))
      },
    }, { highWaterMark: 0 })
    const reading = readSseResponse(new Response(stream), 7)
    const failure = expect(reading).rejects.toThrow('노션 응답을 기다리다 시간이 초과되었습니다.')
    await vi.advanceTimersByTimeAsync(120_000)
    await failure
    expect(sent).toBeLessThanOrEqual(4)
    expect(((await reading.catch((error: unknown) => error)) as NotionMcpError).status).toBe(0)
  })
})

describe('findJsonRpcResponse', () => {
  it.each([
    ['skips other ids and takes the matching one', `data: {"id":3}\n\ndata: {"id":7,"result":1}\n\n`, { id: 7, result: 1 }],
    ['joins multi-line data with line breaks', `data: {"id":7,\ndata: "result":2}\n\n`, { id: 7, result: 2 }],
    ['takes data without the space after the colon', `data:{"id":7}\n\n`, { id: 7 }],
    ['ignores event and id lines', `event: message\nid: 9\ndata: {"id":7}\n\n`, { id: 7 }],
    ['skips data that is not JSON', `data: hello\n\ndata: {"id":7}\n\n`, { id: 7 }],
    ['does not take an id given as text', `data: {"id":"7"}\n\n`, null],
    ['splits at CRLF blank lines', `data: {"id":1}\r\n\r\ndata: {"id":7}\r\n\r\n`, { id: 7 }],
  ])('%s', (_, text, expected) => expect(findJsonRpcResponse(text, 7)).toEqual(expected))
})
