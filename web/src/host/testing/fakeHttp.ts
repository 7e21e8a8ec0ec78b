/// The shell's HTTP plugin for Node-side tests: requests really go out with Node's fetch, and each
/// listed origin is sent to a local server instead, the way ORVANE_CONNECT_TO redirects the shell.
/// Not for the page bundle.
import type { FakeBridge } from './fakeBridge'

export interface FakeHttpRequest {
  method: string
  /// The address as the page asked for it, before any redirection.
  url: string
  connectTimeout: number | undefined
}

export interface FakeHttp {
  /// Every request sent so far, in order.
  readonly requests: readonly FakeHttpRequest[]
}

interface Pending {
  request: FakeHttpRequest
  target: string
  headers: [string, string][]
  body: Uint8Array<ArrayBuffer> | null
  followRedirects: boolean
}

/// Installs the plugin's commands on the bridge; `redirects` maps an origin ("https://host") to the
/// origin that answers for it ("http://127.0.0.1:port"). A closed port fails like an offline network.
export function installFakeHttp(bridge: FakeBridge, redirects: Record<string, string> = {}): FakeHttp {
  const requests: FakeHttpRequest[] = []
  const pending = new Map<number, Pending>()
  const bodies = new Map<number, ReadableStreamDefaultReader<Uint8Array> | null>()
  // Requests waiting for their head, so that a cancel ends the wait as the shell's does.
  const inFlight = new Map<number, AbortController>()
  let nextRid = 1

  bridge.handle('plugin:http|fetch', (payload) => {
    const config = (payload as { clientConfig: Record<string, unknown> }).clientConfig
    const url = String(config.url)
    const origin = new URL(url).origin
    const request = { method: String(config.method), url, connectTimeout: config.connectTimeout as number | undefined }
    requests.push(request)
    const rid = nextRid++
    const data = config.data as number[] | null
    pending.set(rid, {
      request,
      target: redirects[origin] ? redirects[origin] + url.slice(origin.length) : url,
      headers: config.headers as [string, string][],
      body: data ? new Uint8Array(data) : null,
      followRedirects: config.maxRedirections !== 0,
    })
    return rid
  })
  bridge.handle('plugin:http|fetch_send', async (payload) => {
    const rid = (payload as { rid: number }).rid
    const call = pending.get(rid)
    if (!call) throw 'unknown request'
    pending.delete(rid)
    const cancel = new AbortController()
    inFlight.set(rid, cancel)
    let response: Response
    try {
      response = await fetch(call.target, {
        method: call.request.method,
        headers: call.headers,
        body: call.body,
        redirect: call.followRedirects ? 'follow' : 'manual',
        signal: cancel.signal,
      })
    } catch (error) {
      throw cancel.signal.aborted ? 'Request cancelled' : `error sending request: ${(error as Error).message}`
    } finally {
      inFlight.delete(rid)
    }
    const bodyRid = nextRid++
    bodies.set(bodyRid, response.body?.getReader() ?? null)
    return { status: response.status, statusText: response.statusText, url: call.request.url, headers: [...response.headers], rid: bodyRid }
  })
  // A chunk travels with a trailing 0; the end is the single byte 1.
  bridge.handle('plugin:http|fetch_read_body', async (payload) => {
    const rid = (payload as { rid: number }).rid
    const reader = bodies.get(rid)
    const next = reader ? await reader.read() : { done: true as const, value: undefined }
    if (next.done) {
      bodies.delete(rid)
      return new Uint8Array([1])
    }
    const chunk = new Uint8Array(next.value.length + 1)
    chunk.set(next.value)
    return chunk
  })
  bridge.handle('plugin:http|fetch_cancel', (payload) => {
    inFlight.get((payload as { rid: number }).rid)?.abort()
    return null
  })
  bridge.handle('plugin:http|fetch_cancel_body', (payload) => {
    const rid = (payload as { rid: number }).rid
    void bodies.get(rid)?.cancel()
    bodies.delete(rid)
    return null
  })
  return { requests }
}
