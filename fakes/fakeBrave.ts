// A fake Brave Search API: a queue of statuses to answer in turn (then 200 with the results), the
// results it finds, and a log of every search.
import { startFakeServer, type FakeServer } from './fakeServer'
import type { TestCa } from './testCa'

export const BRAVE_HOST = 'api.search.brave.com'
export const BRAVE_PATH = '/res/v1/web/search'

export interface FakeBraveResult {
  title: string
  description: string
  url: string
}

export interface FakeBrave {
  server: FakeServer
  /** Statuses answered before the next success, one a request (e.g. [429, 429]). */
  failWith: (statuses: number[]) => void
  /** What a successful search answers as `web.results`. */
  results: FakeBraveResult[]
  /** The query parameters and token of every search, in arrival order. */
  searches: { params: URLSearchParams; token: string | undefined; at: number }[]
  close: () => Promise<void>
}

/** Serves Brave's search path; as api.search.brave.com over HTTPS when a CA is given, else plain HTTP. */
export async function startFakeBrave(ca?: TestCa): Promise<FakeBrave> {
  const server = await startFakeServer(ca ? { hostname: BRAVE_HOST, ca } : {})
  const pending: number[] = []
  const fake: FakeBrave = {
    server,
    failWith: (statuses) => pending.push(...statuses),
    results: [],
    searches: [],
    close: () => server.close(),
  }
  server.on('GET', BRAVE_PATH, (request, response) => {
    const token = request.headers['x-subscription-token']
    fake.searches.push({ params: new URL(request.url, 'http://fake').searchParams, token: typeof token === 'string' ? token : undefined, at: Date.now() })
    const status = pending.shift() ?? 200
    response.writeHead(status, { 'Content-Type': 'application/json' })
    response.end(status === 200 ? JSON.stringify({ web: { results: fake.results } }) : JSON.stringify({ error: { status } }))
  })
  return fake
}
