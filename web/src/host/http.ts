/// The shell's HTTP plugin as a fetch-like call: the page's one road to any server.
import { invoke } from './invoke'

/// A proxy for one request; a text is the proxy's URL.
export type ProxyConfig = string | { url: string; basicAuth?: { username: string; password: string }; noProxy?: string }

/// The shell's own request options, beside the web platform's.
export interface ClientOptions {
  /// Time allowed to establish the connection, in milliseconds.
  connectTimeout?: number
  /// How many redirects to follow; 0 answers the redirect itself.
  maxRedirections?: number
  proxy?: { all?: ProxyConfig; http?: ProxyConfig; https?: ProxyConfig }
  /// Accepted and ignored: server certificates are always verified.
  danger?: { acceptInvalidCerts?: boolean; acceptInvalidHostnames?: boolean }
}

export type HttpRequestInit = RequestInit & ClientOptions

interface ResponseHead {
  status: number
  statusText: string
  url: string
  headers: [string, string][]
  rid: number
}

const CANCELLED = 'Request cancelled'
const NULL_BODY_STATUSES = [101, 103, 204, 205, 304]

/// The error of a cancelled request: an AbortError whose message is "Request cancelled".
export function requestCancelledError(): Error {
  return new DOMException(CANCELLED, 'AbortError')
}

// The shell rejects with its error text; callers get an Error carrying it.
function shellError(value: unknown): Error {
  return value instanceof Error ? value : new Error(typeof value === 'string' ? value : JSON.stringify(value))
}

function forget(promise: Promise<unknown>): void {
  promise.catch(() => undefined)
}

// The caller's headers first, then what the web request derived itself (such as a body's content type).
function headerPairs(callerHeaders: HeadersInit | undefined, request: Request): [string, string][] {
  const headers = new Headers(callerHeaders)
  request.headers.forEach((value, name) => {
    if (!headers.has(name)) headers.set(name, value)
  })
  return Array.from(headers.entries())
}

// `url` and `headers` come from the shell; a clone carries them too. The web platform builds no
// Response with an informational status (101, 103), so such a response is made as 200 and carries
// the shell's status as its own.
function withShellProperties(response: Response, head: ResponseHead): Response {
  const clone = Response.prototype.clone
  if (response.status !== head.status) {
    Object.defineProperty(response, 'status', { value: head.status })
    Object.defineProperty(response, 'ok', { value: false })
  }
  Object.defineProperty(response, 'url', { value: head.url })
  Object.defineProperty(response, 'headers', { value: new Headers(head.headers) })
  Object.defineProperty(response, 'clone', {
    value: () => withShellProperties(clone.call(response), head),
  })
  return response
}

function responseOf(body: ReadableStream<Uint8Array> | null, head: ResponseHead): Response {
  const constructible = head.status >= 200 && head.status <= 599
  const response = new Response(body, { status: constructible ? head.status : 200, statusText: head.statusText })
  return withShellProperties(response, head)
}

// Pulls one chunk per read: nothing is read ahead of the reader.
function bodyStream(rid: number, signal: AbortSignal | null | undefined, done: () => void): ReadableStream<Uint8Array> {
  let finished = false
  let controller: ReadableStreamDefaultController<Uint8Array>
  const finish = () => {
    if (finished) return false
    finished = true
    signal?.removeEventListener('abort', onAbort)
    done()
    return true
  }
  const drop = () => {
    if (finish()) forget(invoke('plugin:http|fetch_cancel_body', { rid }))
  }
  const onAbort = () => {
    controller.error(requestCancelledError())
    drop()
  }
  return new ReadableStream<Uint8Array>(
    {
      start(c) {
        controller = c
        // An abort that came with the head still ends the body.
        if (signal?.aborted) onAbort()
        else signal?.addEventListener('abort', onAbort)
      },
      async pull(c) {
        let answer: ArrayBuffer
        try {
          answer = await invoke<ArrayBuffer>('plugin:http|fetch_read_body', { rid })
        } catch (error) {
          if (finished) return
          c.error(signal?.aborted ? requestCancelledError() : shellError(error))
          drop()
          return
        }
        if (finished) return
        const bytes = new Uint8Array(answer)
        if (bytes[bytes.length - 1] === 1) {
          finish()
          c.close()
        } else {
          c.enqueue(bytes.subarray(0, bytes.length - 1))
        }
      },
      cancel() {
        drop()
      },
    },
    { highWaterMark: 0 },
  )
}

/// Sends a request through the shell and resolves with its response once the head arrives; a status
/// outside 200 to 299 still resolves. Rejects with the shell's error (scope refusal, connect time-out,
/// name or TLS failure) or, when `signal` aborts before the head, with `requestCancelledError()`;
/// an abort while the body is read makes the body stream fail with that error.
export async function httpFetch(input: string | URL, init: HttpRequestInit = {}): Promise<Response> {
  const signal = init.signal
  if (signal?.aborted) throw requestCancelledError()

  const { maxRedirections, connectTimeout, proxy, danger, ...requestInit } = init
  const request = new Request(input, requestInit)
  const headers = headerPairs(requestInit.headers, request)
  const bytes = new Uint8Array(await request.arrayBuffer())
  const data = bytes.length === 0 ? null : Array.from(bytes)
  if (signal?.aborted) throw requestCancelledError()

  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: { method: request.method, url: request.url, headers, data, maxRedirections, connectTimeout, proxy, danger },
  }).catch((error: unknown) => {
    throw shellError(error)
  })
  if (signal?.aborted) {
    forget(invoke('plugin:http|fetch_cancel', { rid }))
    throw requestCancelledError()
  }
  const onAbort = () => forget(invoke('plugin:http|fetch_cancel', { rid }))
  signal?.addEventListener('abort', onAbort)
  const release = () => signal?.removeEventListener('abort', onAbort)

  let head: ResponseHead
  try {
    head = await invoke<ResponseHead>('plugin:http|fetch_send', { rid })
  } catch (error) {
    release()
    throw signal?.aborted ? requestCancelledError() : shellError(error)
  }

  let body: ReadableStream<Uint8Array> | null = null
  if (NULL_BODY_STATUSES.includes(head.status)) release()
  else body = bodyStream(head.rid, signal, release)
  return responseOf(body, head)
}
