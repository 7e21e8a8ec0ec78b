import { existsSync, readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import {
  createTestCa,
  outboundEnv,
  startFakeServer,
  startSilentServer,
  streamEvents,
  type FakeServer,
  type SilentServer,
  type TestCa,
} from '../../fakes/index'
import { appFetchScript } from '../support/appFetchScript.mjs'
import { expect, startShell, test as base, type RunningShell } from '../support/shell'

interface Fakes {
  ca: TestCa
  otherCa: TestCa
  /** HTTPS as api.orvane.test, certified by the trusted test CA. */
  api: FakeServer
  /** HTTPS as rogue.orvane.test, certified by an authority the shell does not trust. */
  rogue: FakeServer
  /** Plain HTTP on 127.0.0.1. */
  local: FakeServer
  /** slow.orvane.test: accepts and never answers. */
  silent: SilentServer
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const otherCa = createTestCa('Someone Else CA')
    const api = await startFakeServer({ hostname: 'api.orvane.test', ca })
    const rogue = await startFakeServer({ hostname: 'rogue.orvane.test', ca: otherCa })
    const local = await startFakeServer()
    const silent = await startSilentServer()
    await use({ ca, otherCa, api, rogue, local, silent })
    await Promise.all([api.close(), rogue.close(), local.close(), silent.close()])
    ca.dispose()
    otherCa.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    const slow = { connectTo: `slow.orvane.test:443:127.0.0.1:${fakes.silent.port}` }
    await use({ env: outboundEnv(fakes.ca, [fakes.api, fakes.rogue, slow]) })
  },
})

declare global {
  interface Window {
    appFetch: (url: string, options?: RequestInit & { connectTimeout?: number; danger?: object }) => Promise<Response>
  }
}

async function openPage(page: Page, shell: RunningShell): Promise<void> {
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toBeVisible()
  await page.evaluate(appFetchScript())
}

// The rejection of an appFetch call in the page, as {name, message}.
async function failureOf(page: Page, url: string, options: Record<string, unknown> = {}) {
  return page.evaluate(
    async ([url, options]) => {
      try {
        await window.appFetch(url as string, { connectTimeout: 5000, ...(options as object) })
        return null
      } catch (error) {
        return { name: (error as Error).name, message: (error as Error).message }
      }
    },
    [url, options] as const,
  )
}

test('an endless event stream arrives chunk by chunk and an abort stops it mid-stream', async ({ page, shell, fakes }) => {
  // The page reports each read and only then does the server send the next event, so events can
  // only arrive in reads of their own.
  let reportRead = () => {}
  const nextRead = () => new Promise<void>((resolve) => (reportRead = resolve))
  fakes.api.on('POST', '/events/read', (_, response) => {
    reportRead()
    response.end('ok')
  })
  let streamEnd: Promise<string> | undefined
  fakes.api.on('GET', '/events', (_, response) => {
    streamEnd = streamEvents(response, { nextEvent: nextRead, limit: 600 })
  })
  await openPage(page, shell)
  const outcome = await page.evaluate(
    async ([url, readUrl]) => {
      const controller = new AbortController()
      const response = await window.appFetch(url, { signal: controller.signal, connectTimeout: 5000, headers: { Accept: 'text/event-stream' } })
      const reader = response.body!.getReader()
      const decoder = new TextDecoder()
      let text = ''
      let reads = 0
      while (!text.includes('"seq":3')) {
        const { value, done } = await reader.read()
        if (done) break
        reads++
        text += decoder.decode(value, { stream: true })
        if (!text.includes('"seq":3')) await (await window.appFetch(readUrl, { method: 'POST', connectTimeout: 5000 })).text()
      }
      controller.abort()
      try {
        await reader.read()
        return { text, reads, failure: null }
      } catch (error) {
        return { text, reads, failure: { name: (error as Error).name, message: (error as Error).message } }
      }
    },
    [fakes.api.url('/events'), fakes.api.url('/events/read')] as const,
  )
  expect(outcome.text).toBe('data: {"seq":1}\n\ndata: {"seq":2}\n\ndata: {"seq":3}\n\n')
  // Nothing is held back until a block fills: each event reached the page before the next was sent.
  expect(outcome.reads).toBeGreaterThanOrEqual(3)
  expect(outcome.failure).toEqual({ name: 'AbortError', message: 'Request cancelled' })
  // The shell dropped the connection, so the server saw its client go.
  expect(await streamEnd).toBe('closed')
})

test('cookies come back on later requests and after a restart', async ({ page, browser, shell, fakes }) => {
  fakes.api.on('POST', '/login', { headers: { 'Set-Cookie': 'sid=s3cr3t; Path=/; Max-Age=3600; Secure; HttpOnly' }, body: 'ok' })
  fakes.api.on('GET', '/me', (request, response) => response.end(String(request.headers.cookie ?? '')))
  const login = fakes.api.url('/login')
  const me = fakes.api.url('/me')
  const readMe = (target: Page) => target.evaluate(async (url) => (await window.appFetch(url, { connectTimeout: 5000 })).text(), me)

  await openPage(page, shell)
  await page.evaluate(async (url) => void (await window.appFetch(url, { method: 'POST', connectTimeout: 5000 })).text(), login)
  expect(await readMe(page)).toBe('sid=s3cr3t')
  const jar = path.join(shell.dataDir, '.cookies')
  expect(existsSync(jar)).toBe(true)

  await shell.stop()
  const again = await startShell({ env: outboundEnv(fakes.ca, [fakes.api]) }, shell.home)
  try {
    const second = await browser.newPage()
    await openPage(second, again)
    expect(await readMe(second)).toBe('sid=s3cr3t')
    await second.close()
  } finally {
    await again.stop()
  }
  expect(readFileSync(jar, 'utf8')).toContain('sid')
})

test('requests carry the page origin and the shell agent unless the caller says otherwise', async ({ page, shell, fakes }) => {
  fakes.api.on('GET', '/echo', { body: 'echo' })
  fakes.api.on('PUT', '/echo', { status: 204 })
  fakes.api.on('GET', '/missing', { status: 404, body: 'nothing here' })
  await openPage(page, shell)
  const answers = await page.evaluate(async ([echo, missing]) => {
    const plain = await window.appFetch(echo, { connectTimeout: 5000 })
    await plain.text()
    await (await window.appFetch(echo, { headers: { Origin: '' }, connectTimeout: 5000 })).text()
    await (await window.appFetch(echo, { headers: { Origin: 'https://www.notion.test', 'User-Agent': 'Caller/2' }, connectTimeout: 5000 })).text()
    const put = await window.appFetch(echo, { method: 'PUT', connectTimeout: 5000 })
    const gone = await window.appFetch(missing, { connectTimeout: 5000 })
    return { putStatus: put.status, putBody: put.body, gone: [gone.status, gone.ok, await gone.text()] }
  }, [fakes.api.url('/echo'), fakes.api.url('/missing')] as const)

  const [plain, noOrigin, own, put] = fakes.api.requests
  expect(plain.headers.origin).toBe(shell.origin)
  expect(plain.headers['user-agent']).toMatch(/^libcurl\/\d+\.\d+/)
  expect(noOrigin.headers).not.toHaveProperty('origin')
  expect([own.headers.origin, own.headers['user-agent']]).toEqual(['https://www.notion.test', 'Caller/2'])
  expect([put.method, put.headers['content-length'], put.headers['content-type']]).toEqual(['PUT', '0', undefined])
  expect(answers).toEqual({ putStatus: 204, putBody: null, gone: [404, false, 'nothing here'] })
})

test('addresses outside the scope are refused, on the first hop and after a redirect', async ({ page, shell, fakes }) => {
  fakes.local.on('GET', '/escape', { status: 302, headers: { Location: 'http://intranet.invalid/secret' } })
  fakes.local.on('GET', '/onward', { status: 307, headers: { Location: fakes.api.url('/landing') } })
  fakes.api.on('GET', '/landing', { body: 'landed' })
  await openPage(page, shell)

  expect(await failureOf(page, fakes.local.url('/escape'))).toEqual({
    name: 'Error',
    message: 'url not allowed on the configured scope: http://intranet.invalid/secret',
  })
  expect(await failureOf(page, 'http://intranet.invalid/')).toEqual({
    name: 'Error',
    message: 'url not allowed on the configured scope: http://intranet.invalid/',
  })
  const followed = await page.evaluate(async (url) => {
    const response = await window.appFetch(url, { connectTimeout: 5000 })
    return [response.status, response.url, await response.text()]
  }, fakes.local.url('/onward'))
  expect(followed).toEqual([200, fakes.api.url('/landing'), 'landed'])
})

test('a connection not established within connectTimeout fails', async ({ page, shell, fakes }) => {
  await openPage(page, shell)
  const failure = await failureOf(page, 'https://slow.orvane.test/', { connectTimeout: 500 })
  expect(failure?.message).toMatch(/time/i)
  expect(fakes.silent.accepted()).toBeGreaterThanOrEqual(1)
})

test('the test authority is trusted and a certificate from any other is refused, danger or not', async ({ page, shell, fakes }) => {
  fakes.api.on('GET', '/hello', { body: 'hello' })
  fakes.rogue.on('GET', '/hello', { body: 'should never be read' })
  await openPage(page, shell)
  expect(await page.evaluate(async (url) => (await window.appFetch(url, { connectTimeout: 5000 })).text(), fakes.api.url('/hello'))).toBe('hello')
  for (const danger of [undefined, { acceptInvalidCerts: true, acceptInvalidHostnames: true }]) {
    const failure = await failureOf(page, fakes.rogue.url('/hello'), danger ? { danger } : {})
    expect(failure?.message).toMatch(/certificate/i)
  }
  expect(fakes.rogue.requests).toHaveLength(0)
})
