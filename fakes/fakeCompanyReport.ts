// Fakes of the company services the daily report reads: the activity history, the request board and
// the work-request boards of the five company servers (one process answering as all five, each
// also answering the company login). HTTPS under the product's host names with a test CA
// (end-to-end), or plain HTTP on 127.0.0.1 with `redirects` for page tests.
import type { ServerResponse } from 'node:http'
import { answerLogin, json, type FakeCompanyLogin } from './fakeCompany'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

export const HISTORY_HOST = 'history.lumora.example'
export const REQUEST_HOST = 'request.lumora.example'
export const BOARD_ALIASES = ['one', 'two', 'three', 'four', 'five'] as const
export const boardHost = (alias: string) => `qors-${alias}.lumora.example`

/** One record as the history service lists it. */
export interface HistoryRecord {
  Date: string
  Time: string
  Menu?: string | null
  ComCd?: string
  ClientCd?: string
  CMD?: string
  Model?: string
  Class?: string
}

export interface FakeHistory {
  server: FakeServer
  /** Page tests: the product origin mapped to this fake. */
  redirects: Record<string, string>
  records: HistoryRecord[]
  /** A span holding more than this many records is refused as too many. */
  tooMany: number
  /** A status every request is answered with instead, or null. */
  failWith: number | null
  /** History requests so far. */
  requests: () => LoggedRequest[]
}

/** "YYMMDDHHMMSS" as date and time texts. */
function fromStamp(stamp: string): { date: string; time: string } {
  const d = stamp.padEnd(12, '0')
  return { date: `20${d.slice(0, 2)}-${d.slice(2, 4)}-${d.slice(4, 6)}`, time: `${d.slice(6, 8)}:${d.slice(8, 10)}:${d.slice(10, 12)}` }
}

export async function startFakeHistory(options: { ca?: TestCa } = {}): Promise<FakeHistory> {
  const server = await startFakeServer(options.ca ? { hostname: HISTORY_HOST, ca: options.ca } : {})
  const fake: FakeHistory = {
    server,
    redirects: { [`https://${HISTORY_HOST}`]: server.origin },
    records: [],
    tooMany: Infinity,
    failWith: null,
    requests: () => server.requests.filter((request) => request.path === '/api/qor-history'),
  }
  server.on('GET', '/api/qor-history', (request, response) => {
    if (!String(request.headers.authorization ?? '').startsWith('Bearer ')) return json(response, 401, { detail: 'no token' })
    if (fake.failWith !== null) return json(response, fake.failWith, { detail: `fake failure ${fake.failWith}` })
    const query = new URL(request.url, 'http://fake').searchParams
    const from = fromStamp(query.get('from') ?? '')
    const to = fromStamp(query.get('to') ?? '')
    const menu = query.get('menu')
    const items = fake.records.filter(
      (record) =>
        record.Date === from.date && record.Time >= from.time && record.Time <= to.time && (menu === null || record.Menu === menu),
    )
    if (items.length > fake.tooMany) return json(response, 400, { detail: `조회 결과가 너무 많습니다 (max ${fake.tooMany})` })
    json(response, 200, { items })
  })
  return fake
}

export interface FakeRequestBoard {
  server: FakeServer
  redirects: Record<string, string>
  /** Employee number to today's list as the service answers it. */
  lists: Map<string, unknown[]>
  /** Answer the office refusal code with status 200. */
  refuse: boolean
  requests: () => LoggedRequest[]
}

export async function startFakeRequestBoard(options: { ca?: TestCa } = {}): Promise<FakeRequestBoard> {
  const server = await startFakeServer(options.ca ? { hostname: REQUEST_HOST, ca: options.ca } : {})
  const fake: FakeRequestBoard = {
    server,
    redirects: { [`https://${REQUEST_HOST}`]: server.origin },
    lists: new Map(),
    refuse: false,
    requests: () => server.requests.filter((request) => request.path === '/request/today'),
  }
  server.on('GET', '/request/today', (request, response) => {
    if (fake.refuse) return json(response, 200, { code: 'F_E_003', message: 'forbidden' })
    const sabun = new URL(request.url, 'http://fake').searchParams.get('sabun') ?? ''
    json(response, 200, { result: { todayDTO: fake.lists.get(sabun) ?? [] } })
  })
  return fake
}

/** What one server's board list does: answer a body, or fail with a status (and a body). */
export type BoardBehaviour = { answer: unknown } | { status: number; body?: unknown }

export interface FakeBoardServers extends FakeCompanyLogin {
  redirects: Record<string, string>
  /** Per alias; an alias without one answers 403, as outside the office network. */
  boards: Partial<Record<string, BoardBehaviour>>
  /** Board list requests with the alias that answered and the body sent. */
  listRequests: () => { alias: string; body: Record<string, unknown>; authorization: string }[]
}

// Over HTTPS the host names the server; a page test's redirects put the alias first in the path.
function aliasOf(request: LoggedRequest): { alias: string; path: string } {
  const host = /^qors-([a-z]+)\.lumora\.example/.exec(String(request.headers.host ?? ''))
  if (host) return { alias: host[1], path: request.path }
  const [, alias, ...rest] = request.path.split('/')
  return { alias, path: `/${rest.join('/')}` }
}

export async function startFakeBoardServers(options: { ca?: TestCa } = {}): Promise<FakeBoardServers> {
  const server = await startFakeServer(options.ca ? { hostname: BOARD_ALIASES.map(boardHost), ca: options.ca } : {})
  const routed = (request: LoggedRequest) => aliasOf(request)
  const fake: FakeBoardServers = {
    server,
    accounts: new Map(),
    tokenLifetimeS: 3600,
    mode: 'normal',
    redirects: Object.fromEntries(
      BOARD_ALIASES.map((alias) => [`https://${boardHost(alias)}`, options.ca ? `https://${boardHost(alias)}` : `${server.origin}/${alias}`]),
    ),
    boards: {},
    logins: () => server.requests.filter((request) => routed(request).path === '/api/v1/login/idCheck'),
    listRequests: () =>
      server.requests
        .filter((request) => routed(request).path === '/api/v1/user/qorsBoard/dailyWorkList')
        .map((request) => ({
          alias: routed(request).alias,
          body: JSON.parse(request.body.toString('utf8') || '{}'),
          authorization: String(request.headers.authorization ?? ''),
        })),
  }
  const answerList = (request: LoggedRequest, response: ServerResponse, alias: string) => {
    if (!String(request.headers.authorization ?? '').startsWith('Bearer ')) return json(response, 401, { message: 'no token' })
    const behaviour = fake.boards[alias] ?? { status: 403 }
    if ('answer' in behaviour) return json(response, 200, behaviour.answer)
    json(response, behaviour.status, behaviour.body ?? {})
  }
  server.on('POST', /.*/, (request, response) => {
    const { alias, path } = routed(request)
    if (path === '/api/v1/login/idCheck') return answerLogin(fake, request, response)
    if (path === '/api/v1/user/qorsBoard/dailyWorkList') return answerList(request, response, alias)
    json(response, 404, { message: `no fake route for ${path}` })
  })
  return fake
}
