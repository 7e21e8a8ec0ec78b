/// Reading the JSON-RPC response of one request out of a server-sent event stream.
import { NotionMcpError } from './notionMcpError'

/// The longest wait for the next chunk.
export const SSE_READ_TIMEOUT_MS = 60_000
/// The longest a whole stream may take: keep-alive comments or other messages never hold a call for ever.
export const SSE_TOTAL_LIMIT_MS = 120_000

const EVENT_BREAK = /\r?\n\r?\n/g
const TIMED_OUT = '노션 응답을 기다리다 시간이 초과되었습니다.'

export type JsonRpcMessage = Record<string, unknown>

/// The first event's JSON object whose `id` is `id`; events of other ids, without data or with data
/// that is not JSON are passed over.
export function findJsonRpcResponse(text: string, id: number): JsonRpcMessage | null {
  for (const event of text.split(EVENT_BREAK)) {
    const data = event
      .split(/\r?\n/)
      .filter((line) => line.startsWith('data:'))
      .map((line) => line.slice(line.startsWith('data: ') ? 6 : 5))
    if (data.length === 0) continue
    try {
      const message: unknown = JSON.parse(data.join('\n'))
      if (message !== null && typeof message === 'object' && (message as JsonRpcMessage).id === id) return message as JsonRpcMessage
    } catch {
      // Not JSON: another event may still be the one.
    }
  }
  return null
}

// Where the last complete event ends, or -1 when no event is complete yet.
function lastEventEnd(buffer: string): number {
  let end = -1
  for (const match of buffer.matchAll(EVENT_BREAK)) end = match.index + match[0].length
  return end
}

/// Reads the stream chunk by chunk until the response of `id` arrives (null when the stream ends
/// without it) and closes the stream then. Fails with `NotionMcpError` after 60 s without a chunk or
/// 120 s in all.
export async function readSseResponse(response: Response, id: number): Promise<JsonRpcMessage | null> {
  const body = response.body
  if (!body) return null
  const reader = body.getReader()
  const decoder = new TextDecoder()
  const deadline = Date.now() + SSE_TOTAL_LIMIT_MS
  let buffer = ''
  let timer: ReturnType<typeof setTimeout> | undefined
  try {
    for (;;) {
      const wait = Math.min(SSE_READ_TIMEOUT_MS, deadline - Date.now())
      const timeout = new Promise<never>((_, reject) => {
        timer = setTimeout(() => reject(new NotionMcpError(TIMED_OUT)), Math.max(0, wait))
      })
      const chunk = await Promise.race([reader.read(), timeout])
      clearTimeout(timer)
      if (chunk.done) {
        buffer += decoder.decode()
        return findJsonRpcResponse(buffer + '\n\n', id)
      }
      buffer += decoder.decode(chunk.value, { stream: true })
      const end = lastEventEnd(buffer)
      if (end < 0) continue
      const found = findJsonRpcResponse(buffer.slice(0, end), id)
      if (found) return found
      buffer = buffer.slice(end)
    }
  } finally {
    clearTimeout(timer)
    reader.cancel().catch(() => undefined)
  }
}
