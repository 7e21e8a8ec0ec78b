// Fakes of the company services: the work system's login, the maker's server (user report and
// built-in AI keys) and the public-address echo services. HTTPS under the product's host names with
// a test CA (end-to-end), or plain HTTP on 127.0.0.1 (page tests redirect the names themselves).
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

export const QORS_LOGIN_HOST = 'qors-one.lumora.example'
export const MAKER_HOST = 'note.lumora.example'
/// The echo services in the page's order: two plain-text ones and the trace endpoint.
export const ECHO_HOSTS = ['api.ipify.org', 'ipv4.icanhazip.com', 'www.cloudflare.com'] as const
/// An address inside the build's office prefixes, and one outside them.
export const OFFICE_ADDRESS = '203.0.113.25'
export const OUTSIDE_ADDRESS = '198.18.0.9'

function base64url(value: unknown): string {
  return Buffer.from(JSON.stringify(value)).toString('base64url')
}

/** A compact JWT with an unchecked signature, as the company login hands out. */
export function makeJwt(payload: Record<string, unknown>): string {
  return `${base64url({ alg: 'HS256', typ: 'JWT' })}.${base64url(payload)}.c2ln`
}

export function json(response: ServerResponse, status: number, body: unknown): void {
  response.writeHead(status, { 'Content-Type': 'application/json' })
  response.end(JSON.stringify(body))
}

export interface FakeCompanyLogin {
  server: FakeServer
  /** "company/id" to password. */
  accounts: Map<string, string>
  /** Seconds a new token lives. */
  tokenLifetimeS: number
  /** "broken" answers 502 with a non-JSON body, as a failing gateway does. */
  mode: 'normal' | 'broken'
  /** Login requests answered so far. */
  logins: () => LoggedRequest[]
}

/** The work system's login answer for the accounts of `login`; every company server answers it alike. */
export function answerLogin(login: Pick<FakeCompanyLogin, 'accounts' | 'tokenLifetimeS' | 'mode'>, request: LoggedRequest, response: ServerResponse): void {
  if (login.mode === 'broken') {
    response.writeHead(502, { 'Content-Type': 'text/html' })
    response.end('<html>bad gateway</html>')
    return
  }
  const body = JSON.parse(request.body.toString('utf8') || '{}') as Record<string, string>
  const expected = login.accounts.get(`${body.qorComCd}/${body.qorComId}`)
  if (expected === undefined || expected !== body.qorComPass) {
    return json(response, 200, { resultCode: '401', message: '아이디 또는 비밀번호가 일치하지 않습니다.' })
  }
  const now = Math.floor(Date.now() / 1000)
  const token = makeJwt({ sub: body.qorComId, comCd: body.qorComCd, iat: now, exp: now + login.tokenLifetimeS })
  json(response, 200, { resultCode: '200', resultData: { Authorization: token } })
}

export async function startFakeCompanyLogin(options: { ca?: TestCa } = {}): Promise<FakeCompanyLogin> {
  const server = await startFakeServer(options.ca ? { hostname: QORS_LOGIN_HOST, ca: options.ca } : {})
  const fake: FakeCompanyLogin = {
    server,
    accounts: new Map(),
    tokenLifetimeS: 3600,
    mode: 'normal',
    logins: () => server.requests.filter((request) => request.path === '/api/v1/login/idCheck'),
  }
  server.on('POST', '/api/v1/login/idCheck', (request, response) => answerLogin(fake, request, response))
  return fake
}

export interface FakeMakerServer {
  server: FakeServer
  /** The key-bundle answer: its status and its text. */
  keys: { status: number; body: string }
  reports: () => Record<string, unknown>[]
  keyRequests: () => LoggedRequest[]
}

export async function startFakeMakerServer(options: { ca?: TestCa; bundle: Record<string, unknown> }): Promise<FakeMakerServer> {
  const server = await startFakeServer(options.ca ? { hostname: MAKER_HOST, ca: options.ca } : {})
  const fake: FakeMakerServer = {
    server,
    keys: { status: 200, body: JSON.stringify(options.bundle) },
    reports: () =>
      server.requests.filter((request) => request.path === '/api/qor-users/report').map((request) => JSON.parse(request.body.toString('utf8'))),
    keyRequests: () => server.requests.filter((request) => request.path === '/api/ai-keys'),
  }
  server.on('GET', '/api/ai-keys', (request, response) => {
    if (!String(request.headers.authorization ?? '').startsWith('Bearer ')) return json(response, 401, { error: 'no token' })
    response.writeHead(fake.keys.status, { 'Content-Type': 'application/json' })
    response.end(fake.keys.body)
  })
  server.on('POST', '/api/qor-users/report', (_, response) => json(response, 200, { ok: true }))
  return fake
}

/** What one echo service does: answer an address text, fail with 500, or never answer. */
export type EchoBehaviour = { answer: string } | { status: 500 } | 'hang'

export interface FakeEcho {
  server: FakeServer
  behaviour: EchoBehaviour
}

/** One echo service; `host` is its name among ECHO_HOSTS when served over HTTPS. */
export async function startFakeEcho(behaviour: EchoBehaviour, options: { ca?: TestCa; host?: string } = {}): Promise<FakeEcho> {
  const server = await startFakeServer(options.ca && options.host ? { hostname: options.host, ca: options.ca } : {})
  const fake: FakeEcho = { server, behaviour }
  server.on('GET', /.*/, (_, response) => {
    const now = fake.behaviour
    if (now === 'hang') return
    if ('status' in now) {
      response.writeHead(now.status)
      response.end('error')
      return
    }
    response.writeHead(200, { 'Content-Type': 'text/plain' })
    response.end(now.answer)
  })
  return fake
}

/** A trace answer of key=value lines carrying the address. */
export function traceAnswer(address: string): string {
  return `fl=1f1\nh=www.cloudflare.com\nip=${address}\nts=1700000000.1\nvisit_scheme=https\n`
}
