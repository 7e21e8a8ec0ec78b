import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, type FakeBridge } from './testing/fakeBridge'
import { appFetch } from './appFetch'
import { WAIT_LIMIT_MS } from './testing/waitLimit'

// The fake bridge with a shorthand for the payloads of one command.
interface FakeShell extends FakeBridge {
  named(cmd: string): unknown[]
}

function installFakeShell(): FakeShell {
  const bridge = installFakeBridge()
  return Object.assign(bridge, {
    named: (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.payload),
  })
}

function raw(...bytes: number[]): ArrayBuffer {
  return new Uint8Array(bytes).buffer
}

function chunkOf(text: string): ArrayBuffer {
  return raw(...new TextEncoder().encode(text), 0)
}

interface Head {
  status?: number
  headers?: [string, string][]
}

// A shell that answers every request with `head` and then the given chunks.
function shellAnswering(shell: FakeShell, head: Head = {}, chunks: ArrayBuffer[] = []) {
  const queue = [...chunks, raw(1)]
  shell.handle('plugin:http|fetch', () => 7)
  shell.handle('plugin:http|fetch_send', () => ({
    status: head.status ?? 200,
    statusText: 'OK',
    url: 'https://api.example.com/final',
    headers: head.headers ?? [],
    rid: 8,
  }))
  shell.handle('plugin:http|fetch_read_body', () => queue.shift() ?? raw(1))
  shell.handle('plugin:http|fetch_cancel', () => null)
  shell.handle('plugin:http|fetch_cancel_body', () => null)
}

function clientConfig(shell: FakeShell): Record<string, unknown> {
  return (shell.named('plugin:http|fetch')[0] as { clientConfig: Record<string, unknown> }).clientConfig
}

let shell: FakeShell
beforeEach(() => {
  shell = installFakeShell()
})
afterEach(() => {
  shell.uninstall()
})

describe('appFetch request building', () => {
  it('sends method, absolute URL, header pairs and body bytes, and only the shell options given', async () => {
    shellAnswering(shell)
    await appFetch('https://api.example.com/notes?x=1', {
      method: 'post',
      headers: { Authorization: 'Bearer k', 'X-Qor-Token': 'Bearer k' },
      body: 'hi',
      connectTimeout: 10_000,
    })
    expect(clientConfig(shell)).toEqual({
      method: 'POST',
      url: 'https://api.example.com/notes?x=1',
      headers: [
        ['authorization', 'Bearer k'],
        ['content-type', 'text/plain;charset=UTF-8'],
        ['x-qor-token', 'Bearer k'],
      ],
      data: [104, 105],
      connectTimeout: 10_000,
    })
    expect(JSON.stringify(shell.named('plugin:http|fetch')[0])).not.toContain('maxRedirections')
  })

  it.each<[string, HeadersInit]>([
    ['a record', { 'Content-Type': 'application/json', Origin: '' }],
    ['a header object', new Headers({ 'Content-Type': 'application/json', Origin: '' })],
    ['a list of pairs', [['Content-Type', 'application/json'], ['Origin', '']]],
  ])("takes the caller's headers as %s, its content type over the derived one", async (_, headers) => {
    shellAnswering(shell)
    await appFetch('https://api.notion.test/v1/search', { method: 'POST', headers, body: '{}', connectTimeout: 15_000 })
    expect(clientConfig(shell).headers).toEqual([
      ['content-type', 'application/json'],
      ['origin', ''],
    ])
  })

  it('derives the form content type of URL-encoded parameters', async () => {
    shellAnswering(shell)
    await appFetch('https://oauth.example.com/token', { method: 'POST', body: new URLSearchParams({ a: '1' }), connectTimeout: 5000 })
    expect(clientConfig(shell).headers).toEqual([['content-type', 'application/x-www-form-urlencoded;charset=UTF-8']])
    expect(clientConfig(shell).data).toEqual([...new TextEncoder().encode('a=1')])
  })

  it.each(['PUT', 'DELETE', 'GET'])('sends data null for a %s without a body', async (method) => {
    shellAnswering(shell)
    await appFetch('https://sync.example.com/a/1/f', { method, body: method === 'PUT' ? '' : undefined, connectTimeout: 3000 })
    expect(clientConfig(shell).data).toBeNull()
    expect(clientConfig(shell).method).toBe(method)
  })

  it('passes the shell options on unchanged', async () => {
    shellAnswering(shell)
    const proxy = { https: 'http://proxy.test:3128' }
    await appFetch('https://example.com/', { connectTimeout: 8000, maxRedirections: 0, proxy, danger: { acceptInvalidCerts: true } })
    expect(clientConfig(shell)).toMatchObject({ connectTimeout: 8000, maxRedirections: 0, proxy, danger: { acceptInvalidCerts: true } })
  })
})

describe('appFetch responses', () => {
  it('resolves a status outside 2xx with the final URL and every header, clones included', async () => {
    shellAnswering(shell, { status: 404, headers: [['set-cookie', 'a=1'], ['content-type', 'text/plain']] }, [chunkOf('missing')])
    const response = await appFetch('https://api.example.com/x', { connectTimeout: 3000 })
    expect([response.status, response.ok, response.url]).toEqual([404, false, 'https://api.example.com/final'])
    expect(response.headers.get('set-cookie')).toBe('a=1')
    const copy = response.clone()
    expect([copy.url, copy.headers.get('content-type')]).toEqual(['https://api.example.com/final', 'text/plain'])
    expect(await response.text()).toBe('missing')
  })

  it.each([101, 103, 204, 205, 304])('gives a %i answer no body and reads none', async (status) => {
    shellAnswering(shell, { status })
    const response = await appFetch('https://sync.example.com/a/1/f', { method: 'PUT', connectTimeout: 3000 })
    expect([response.status, response.ok, response.body]).toEqual([status, status >= 200 && status < 300, null])
    expect(response.clone().status).toBe(status)
    expect(shell.named('plugin:http|fetch_read_body')).toHaveLength(0)
  })

  it('reads one chunk per pull and none ahead, ending at the single byte 1', async () => {
    shellAnswering(shell, {}, [chunkOf('data: 1\n\n'), chunkOf('data: 2\n\n')])
    const response = await appFetch('https://sync.example.com/a/1/events', { connectTimeout: 10_000 })
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(shell.named('plugin:http|fetch_read_body')).toHaveLength(0)

    const reader = response.body!.getReader()
    const decoder = new TextDecoder()
    const first = await reader.read()
    expect(decoder.decode(first.value)).toBe('data: 1\n\n')
    expect(shell.named('plugin:http|fetch_read_body')).toEqual([{ rid: 8 }])
    expect(decoder.decode((await reader.read()).value)).toBe('data: 2\n\n')
    expect((await reader.read()).done).toBe(true)
    expect(shell.named('plugin:http|fetch_cancel_body')).toHaveLength(0)
  })

  it('fails the stream with the shell error of a failing read and drops the body', async () => {
    shellAnswering(shell)
    shell.handle('plugin:http|fetch_read_body', () => {
      throw 'error reading the response body of https://x/: connection reset'
    })
    const response = await appFetch('https://x/', { connectTimeout: 3000 })
    await expect(response.text()).rejects.toThrow('error reading the response body of https://x/: connection reset')
    expect(shell.named('plugin:http|fetch_cancel_body')).toEqual([{ rid: 8 }])
  })

  it('drops the body when the reader cancels', async () => {
    shellAnswering(shell, {}, [chunkOf('a')])
    const response = await appFetch('https://x/', { connectTimeout: 3000 })
    await response.body!.cancel()
    expect(shell.named('plugin:http|fetch_cancel_body')).toEqual([{ rid: 8 }])
  })

  it("rejects with the shell's refusal text", async () => {
    shell.handle('plugin:http|fetch', () => {
      throw 'url not allowed on the configured scope: http://10.0.0.1/'
    })
    await expect(appFetch('http://10.0.0.1/', { connectTimeout: 3000 })).rejects.toThrow(
      'url not allowed on the configured scope: http://10.0.0.1/',
    )
  })
})

describe('appFetch cancellation', () => {
  it('sends nothing for a signal aborted before the call', async () => {
    shellAnswering(shell)
    const controller = new AbortController()
    controller.abort()
    await expect(appFetch('https://x/', { signal: controller.signal, connectTimeout: 3000 })).rejects.toMatchObject({
      name: 'AbortError',
      message: 'Request cancelled',
    })
    expect(shell.calls).toHaveLength(0)
  })

  it('cancels the request when the signal aborts while the shell takes it', async () => {
    shellAnswering(shell)
    const controller = new AbortController()
    shell.handle('plugin:http|fetch', () => {
      controller.abort()
      return 7
    })
    await expect(appFetch('https://x/', { signal: controller.signal, connectTimeout: 3000 })).rejects.toThrow('Request cancelled')
    expect(shell.named('plugin:http|fetch_cancel')).toEqual([{ rid: 7 }])
    expect(shell.named('plugin:http|fetch_send')).toHaveLength(0)
  })

  it('rejects a waiting head with "Request cancelled" on abort', async () => {
    shellAnswering(shell)
    const controller = new AbortController()
    let failSend: (reason: unknown) => void = () => undefined
    shell.handle('plugin:http|fetch_send', () => new Promise((_, reject) => (failSend = reject)))
    shell.handle('plugin:http|fetch_cancel', () => {
      failSend('Request cancelled')
      return null
    })
    const pending = appFetch('https://x/', { signal: controller.signal, connectTimeout: 3000 })
    await vi.waitFor(() => expect(shell.named('plugin:http|fetch_send')).toHaveLength(1), WAIT_LIMIT_MS)
    controller.abort()
    await expect(pending).rejects.toMatchObject({ name: 'AbortError', message: 'Request cancelled' })
  })

  it('ends the body of a head that arrived together with the abort', async () => {
    shellAnswering(shell)
    const controller = new AbortController()
    shell.handle('plugin:http|fetch_send', () => {
      controller.abort()
      return { status: 200, statusText: 'OK', url: 'https://x/', headers: [], rid: 8 }
    })
    const response = await appFetch('https://x/', { signal: controller.signal, connectTimeout: 3000 })
    await expect(response.text()).rejects.toMatchObject({ name: 'AbortError', message: 'Request cancelled' })
    expect(shell.named('plugin:http|fetch_cancel_body')).toEqual([{ rid: 8 }])
    expect(shell.named('plugin:http|fetch_read_body')).toHaveLength(0)
  })

  it('fails a body being read with "Request cancelled" and drops request and body', async () => {
    shellAnswering(shell)
    const controller = new AbortController()
    shell.handle('plugin:http|fetch_read_body', () => new Promise(() => undefined))
    const response = await appFetch('https://sync.example.com/a/1/events', { signal: controller.signal, connectTimeout: 10_000 })
    const reading = response.body!.getReader().read()
    await vi.waitFor(() => expect(shell.named('plugin:http|fetch_read_body')).toHaveLength(1), WAIT_LIMIT_MS)
    controller.abort()
    await expect(reading).rejects.toMatchObject({ name: 'AbortError', message: 'Request cancelled' })
    expect(shell.named('plugin:http|fetch_cancel_body')).toEqual([{ rid: 8 }])
    expect(shell.named('plugin:http|fetch_cancel')).toEqual([{ rid: 7 }])
  })
})
