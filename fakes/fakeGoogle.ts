// A fake Google: OAuth (authorisation, token, revoke), Calendar v3, Gmail v1 and Tasks v1 in memory,
// under Google's host names over HTTPS (reached through ORVANE_CONNECT_TO) or as plain HTTP on
// 127.0.0.1 for Node-side tests. The test plays the browser: `authorize` reads the authorisation
// address the app opened and gives the redirect address with a code.
import { createHash, randomBytes } from 'node:crypto'
import { createServer as createHttpServer, type IncomingMessage, type ServerResponse, type Server } from 'node:http'
import { createServer as createHttpsServer } from 'node:https'
import type { AddressInfo, Socket } from 'node:net'
import { answerGate } from './answerGate'
import { rawAnswer, readBody } from './fakeServer'
import type { TestCa } from './testCa'

export const GOOGLE_HOSTS = ['accounts.google.com', 'oauth2.googleapis.com', 'www.googleapis.com', 'gmail.googleapis.com', 'tasks.googleapis.com']

export interface FakeCalendar {
  id: string
  summary: string
  primary?: boolean
  backgroundColor?: string
  accessRole?: string
  dataOwner?: string
}

export interface FakeEvent {
  id: string
  summary?: string
  start: { date?: string; dateTime?: string; timeZone?: string }
  end: { date?: string; dateTime?: string; timeZone?: string }
  organizer?: { self?: boolean }
  recurringEventId?: string
  recurrence?: string[]
  location?: string
  status?: string
  [key: string]: unknown
}

export interface FakeMessage {
  id: string
  threadId?: string
  labelIds: string[]
  headers: { name: string; value: string }[]
  snippet?: string
  payload?: unknown
  /** Listed, but deleted before its details are read. */
  goneOnRead?: boolean
}

export interface FakeTask {
  id: string
  title: string
  status?: string
  completed?: string
  due?: string | null
  notes?: string
  updated?: string
}

export interface GoogleRequest {
  method: string
  host: string
  path: string
  query: URLSearchParams
  headers: Record<string, string | string[] | undefined>
  body: string
}

export interface FakeGoogle {
  port: number
  /** Origins the app uses, each mapped to where this fake answers (for Node-side redirects). */
  redirects: Record<string, string>
  /** ORVANE_CONNECT_TO entries (empty for the plain fake). */
  connectTo: string[]
  clientId: string
  clientSecret: string
  email: string
  calendars: FakeCalendar[]
  /** Calendar list entries per page; 0 gives one page. */
  calendarPageSize: number
  /** Events per calendar id. */
  events: Map<string, FakeEvent[]>
  messages: FakeMessage[]
  taskLists: { id: string; title: string }[]
  tasks: Map<string, FakeTask[]>
  requests: GoogleRequest[]
  /** Access tokens issued so far; only the latest is accepted. */
  issuedAccessTokens: string[]
  revokedTokens: string[]
  /** The next token answer instead of the normal one (once); a Buffer body goes out as it is, as HTML. */
  failNextToken(answer: { status: number; body: unknown }): void
  /** Holds token answers until the returned function is called. */
  holdTokenAnswers(): () => void
  /** Every API request answers this status until cleared (null). */
  failApi(status: number | null): void
  /** Makes the current access token stale, as when Google revokes it early. */
  expireAccessToken(): void
  /** The redirect address for an authorisation address: the code and the same state. */
  authorize(authUrl: string, outcome?: 'grant' | 'deny'): string
  close(): Promise<void>
}

function json(response: ServerResponse, status: number, body?: unknown): void {
  if (status === 204) {
    response.writeHead(204)
    response.end()
    return
  }
  response.writeHead(status, { 'Content-Type': 'application/json' })
  response.end(JSON.stringify(body ?? {}))
}

const apiError = (response: ServerResponse, status: number, message: string) => json(response, status, { error: { code: status, message } })

function eventTimeMs(time: { date?: string; dateTime?: string }): number {
  return time.dateTime ? Date.parse(time.dateTime) : Date.parse(`${time.date}T00:00:00`)
}

const base64Url = (bytes: Buffer) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')

/** Starts the fake on a free port of 127.0.0.1; with `ca`, HTTPS under Google's host names. */
export async function startFakeGoogle(options: { ca?: TestCa; email?: string } = {}): Promise<FakeGoogle> {
  const grants = new Map<string, { challenge: string; redirectUri: string }>()
  const refreshTokens = new Set<string>()
  let nextId = 1
  let tokenFailure: { status: number; body: unknown } | null = null
  let apiFailure: number | null = null
  const tokenGate = answerGate()
  const sockets = new Set<Socket>()

  const fake: FakeGoogle = {
    port: 0,
    redirects: {},
    connectTo: [],
    clientId: 'fake-client.apps.googleusercontent.com',
    clientSecret: 'FAKE-secret-not-a-real-one-0000000000',
    email: options.email ?? 'me@example.com',
    calendars: [],
    calendarPageSize: 0,
    events: new Map(),
    messages: [],
    taskLists: [],
    tasks: new Map(),
    requests: [],
    issuedAccessTokens: [],
    revokedTokens: [],
    failNextToken: (answer) => {
      tokenFailure = answer
    },
    holdTokenAnswers: () => tokenGate.hold(),
    failApi: (status) => {
      apiFailure = status
    },
    expireAccessToken: () => {
      fake.issuedAccessTokens.push(`stale-${nextId++}`)
    },
    authorize(authUrl, outcome = 'grant') {
      const url = new URL(authUrl)
      const query = url.searchParams
      if (query.get('client_id') !== fake.clientId) throw new Error(`unknown client ${query.get('client_id')}`)
      if (query.get('code_challenge_method') !== 'S256') throw new Error('PKCE S256 is required')
      const redirect = new URL(query.get('redirect_uri')!)
      redirect.searchParams.set('state', query.get('state') ?? '')
      if (outcome === 'deny') {
        redirect.searchParams.set('error', 'access_denied')
        return redirect.toString()
      }
      const code = `code-${nextId++}/x+y`
      grants.set(code, { challenge: query.get('code_challenge')!, redirectUri: query.get('redirect_uri')! })
      redirect.searchParams.set('code', code)
      return redirect.toString()
    },
    close: () => new Promise<void>((resolve) => {
      for (const socket of sockets) socket.destroy()
      server.close(() => resolve())
    }),
  }

  const issueAccess = () => {
    const token = `access-${nextId++}`
    fake.issuedAccessTokens.push(token)
    return token
  }

  function idToken(): string {
    const part = (value: unknown) => base64Url(Buffer.from(JSON.stringify(value)))
    return `${part({ alg: 'none' })}.${part({ email: fake.email })}.sig`
  }

  const answer = (status: number, body: unknown) => ({ status, body })

  function token(request: GoogleRequest): { status: number; body: unknown } {
    const form = new URLSearchParams(request.body)
    if (form.get('client_id') !== fake.clientId || form.get('client_secret') !== fake.clientSecret) {
      return answer(401, { error: 'invalid_client' })
    }
    if (tokenFailure) {
      const failure = tokenFailure
      tokenFailure = null
      return failure
    }
    if (form.get('grant_type') === 'authorization_code') {
      const grant = grants.get(form.get('code') ?? '')
      grants.delete(form.get('code') ?? '')
      const verifier = form.get('code_verifier') ?? ''
      if (!grant || grant.redirectUri !== form.get('redirect_uri') || base64Url(createHash('sha256').update(verifier).digest()) !== grant.challenge) {
        return answer(400, { error: 'invalid_grant', error_description: 'Bad code or verifier' })
      }
      const refresh = `refresh-${randomBytes(6).toString('hex')}`
      refreshTokens.add(refresh)
      return answer(200, { access_token: issueAccess(), refresh_token: refresh, expires_in: 3600, id_token: idToken() })
    }
    if (form.get('grant_type') === 'refresh_token') {
      if (!refreshTokens.has(form.get('refresh_token') ?? '')) return answer(400, { error: 'invalid_grant', error_description: 'Token has been expired or revoked.' })
      return answer(200, { access_token: issueAccess(), expires_in: 3600 })
    }
    return answer(400, { error: 'unsupported_grant_type' })
  }

  function calendarApi(request: GoogleRequest, response: ServerResponse): void {
    const path = request.path.replace(/^\/calendar\/v3/, '')
    if (request.method === 'GET' && path === '/users/me/calendarList') {
      const all = fake.calendars.map((calendar) => ({ accessRole: 'owner', ...calendar }))
      const size = fake.calendarPageSize || all.length || 1
      const from = Number(request.query.get('pageToken') ?? 0)
      const next = from + size < all.length ? { nextPageToken: String(from + size) } : {}
      return json(response, 200, { items: all.slice(from, from + size), ...next })
    }
    const match = /^\/calendars\/([^/]+)\/events(?:\/([^/]+))?$/.exec(path)
    if (!match) return apiError(response, 404, 'Not Found')
    let calendarId = decodeURIComponent(match[1])
    if (calendarId === 'primary') calendarId = fake.calendars.find((calendar) => calendar.primary)?.id ?? 'primary'
    const list = fake.events.get(calendarId)
    if (!list) return apiError(response, 404, 'Not Found')
    const eventId = match[2] === undefined ? null : decodeURIComponent(match[2])
    if (eventId === null && request.method === 'GET') {
      const from = Date.parse(request.query.get('timeMin') ?? '')
      const to = Date.parse(request.query.get('timeMax') ?? '')
      const items = list
        .filter((event) => !event.recurrence && event.status !== 'cancelled')
        .filter((event) => eventTimeMs(event.end) > from && eventTimeMs(event.start) < to)
        .sort((a, b) => eventTimeMs(a.start) - eventTimeMs(b.start))
      return json(response, 200, { items })
    }
    if (eventId === null && request.method === 'POST') {
      const body = JSON.parse(request.body) as FakeEvent
      const event: FakeEvent = { ...body, id: `evt${nextId++}`, organizer: { self: true }, status: 'confirmed' }
      list.push(event)
      return json(response, 200, event)
    }
    const index = list.findIndex((event) => event.id === eventId)
    if (index < 0) return apiError(response, 404, 'Not Found')
    if (request.method === 'GET') return json(response, 200, list[index])
    if (request.method === 'PATCH') {
      list[index] = { ...list[index], ...(JSON.parse(request.body) as Partial<FakeEvent>) }
      return json(response, 200, list[index])
    }
    if (request.method === 'DELETE') {
      // Deleting a series takes its instances with it.
      fake.events.set(calendarId, list.filter((event) => event.id !== eventId && event.recurringEventId !== eventId))
      return json(response, 204)
    }
    apiError(response, 405, 'Method not allowed')
  }

  function gmailApi(request: GoogleRequest, response: ServerResponse): void {
    const path = request.path.replace(/^\/gmail\/v1\/users\/me/, '')
    if (request.method === 'GET' && path === '/messages') {
      const max = Number(request.query.get('maxResults') ?? 100)
      const messages = fake.messages.filter((message) => message.labelIds.includes('INBOX') || !/in:inbox/.test(request.query.get('q') ?? ''))
      return json(response, 200, { messages: messages.slice(0, max).map(({ id, threadId }) => ({ id, threadId })) })
    }
    const match = /^\/messages\/([^/]+)(\/modify|\/trash)?$/.exec(path)
    const message = match && fake.messages.find((entry) => entry.id === decodeURIComponent(match[1]))
    if (!match || !message || message.goneOnRead) return apiError(response, 404, 'Requested entity was not found.')
    if (match[2] === '/modify') {
      const remove = (JSON.parse(request.body) as { removeLabelIds?: string[] }).removeLabelIds ?? []
      message.labelIds = message.labelIds.filter((label) => !remove.includes(label))
      return json(response, 200, message)
    }
    if (match[2] === '/trash') {
      message.labelIds = ['TRASH']
      return json(response, 200, message)
    }
    const payload = request.query.get('format') === 'metadata' ? { headers: message.headers } : (message.payload ?? { headers: message.headers })
    json(response, 200, { id: message.id, threadId: message.threadId ?? message.id, snippet: message.snippet ?? '', labelIds: message.labelIds, payload })
  }

  function tasksApi(request: GoogleRequest, response: ServerResponse): void {
    const path = request.path.replace(/^\/tasks\/v1/, '')
    if (request.method === 'GET' && path === '/users/@me/lists') return json(response, 200, { items: fake.taskLists })
    const match = /^\/lists\/([^/]+)\/tasks(?:\/([^/]+))?$/.exec(path)
    if (!match) return apiError(response, 404, 'Not Found')
    let listId = decodeURIComponent(match[1])
    if (listId === '@default') listId = fake.taskLists[0]?.id ?? '@default'
    const list = fake.tasks.get(listId)
    if (!list) return apiError(response, 404, 'Not Found')
    const taskId = match[2] === undefined ? null : decodeURIComponent(match[2])
    if (taskId === null && request.method === 'GET') {
      const showCompleted = request.query.get('showCompleted') === 'true'
      return json(response, 200, { items: list.filter((task) => showCompleted || task.status !== 'completed') })
    }
    if (taskId === null && request.method === 'POST') {
      const task = { ...(JSON.parse(request.body) as FakeTask), id: `task${nextId++}`, status: 'needsAction' }
      list.push(task)
      return json(response, 200, task)
    }
    const index = list.findIndex((task) => task.id === taskId)
    if (index < 0) return apiError(response, 404, 'Not Found')
    if (request.method === 'GET') return json(response, 200, list[index])
    if (request.method === 'PATCH') {
      list[index] = { ...list[index], ...(JSON.parse(request.body) as Partial<FakeTask>) }
      return json(response, 200, list[index])
    }
    if (request.method === 'DELETE') {
      list.splice(index, 1)
      return json(response, 204)
    }
    apiError(response, 405, 'Method not allowed')
  }

  const listener = async (incoming: IncomingMessage, response: ServerResponse) => {
    const url = new URL(incoming.url ?? '/', 'http://fake')
    const request: GoogleRequest = {
      method: incoming.method ?? 'GET',
      host: (incoming.headers.host ?? '').split(':')[0],
      path: url.pathname,
      query: url.searchParams,
      headers: incoming.headers,
      body: (await readBody(incoming)).toString('utf8'),
    }
    fake.requests.push(request)
    if (request.path === '/token') {
      // Decided on arrival, sent once released: a held answer is what Google said at the time.
      const decided = token(request)
      await tokenGate.passed()
      if (Buffer.isBuffer(decided.body)) return rawAnswer(response, decided.status, decided.body)
      return json(response, decided.status, decided.body)
    }
    if (request.path === '/revoke') {
      const revoked = new URLSearchParams(request.body).get('token') ?? ''
      fake.revokedTokens.push(revoked)
      refreshTokens.delete(revoked)
      return json(response, 200, {})
    }
    const bearer = String(incoming.headers.authorization ?? '').replace(/^Bearer /, '')
    if (bearer !== fake.issuedAccessTokens.at(-1)) return apiError(response, 401, 'Request had invalid authentication credentials.')
    if (apiFailure !== null) return apiError(response, apiFailure, `Fake failure ${apiFailure}`)
    if (request.path.startsWith('/calendar/v3/')) return calendarApi(request, response)
    if (request.path.startsWith('/gmail/v1/')) return gmailApi(request, response)
    if (request.path.startsWith('/tasks/v1/')) return tasksApi(request, response)
    apiError(response, 404, 'Not Found')
  }

  const handle = (incoming: IncomingMessage, response: ServerResponse) => {
    listener(incoming, response).catch((error: unknown) => {
      if (!response.headersSent) response.writeHead(500)
      response.end(String(error))
    })
  }
  const server: Server = options.ca ? createHttpsServer(options.ca.issue(GOOGLE_HOSTS), handle) : createHttpServer(handle)
  server.on('connection', (socket: Socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  fake.port = (server.address() as AddressInfo).port
  for (const host of GOOGLE_HOSTS) fake.redirects[`https://${host}`] = options.ca ? `https://${host}` : `http://127.0.0.1:${fake.port}`
  fake.connectTo = options.ca ? GOOGLE_HOSTS.map((host) => `${host}:443:127.0.0.1:${fake.port}`) : []
  return fake
}
