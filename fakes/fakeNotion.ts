// A fake Notion: OAuth with dynamic client registration (register, an authorisation page that
// redirects to the app's loopback address, token, revocation on the token path) and the MCP endpoint
// with the page tools and the database tools (descriptions of databases, views and data sources,
// and view queries), answering JSON or server-sent events in LF or CRLF framing, optionally cut
// into small chunks. HTTPS under Notion's MCP host (through ORVANE_CONNECT_TO) or plain HTTP on
// 127.0.0.1 for Node-side tests.
import { createHash, randomBytes } from 'node:crypto'
import { readFileSync } from 'node:fs'
import { createServer as createHttpServer, request as httpRequest, type IncomingMessage, type ServerResponse, type Server } from 'node:http'
import { createServer as createHttpsServer, request as httpsRequest } from 'node:https'
import type { AddressInfo, Socket } from 'node:net'
import { answerGate } from './answerGate'
import { rawAnswer, readBody } from './fakeServer'
import { describeDatabase, describeReference, queryView, type FakeNotionDatabase } from './fakeNotionDatabase'
import type { TestCa } from './testCa'

export const NOTION_MCP_HOST = 'mcp.notion.com'

export interface FakeNotionPage {
  /** 32 lower-case hexadecimal digits. */
  id: string
  title: string
  markdown: string
  lastEdited?: string
  path?: string
}

export interface NotionRequest {
  method: string
  path: string
  query: URLSearchParams
  headers: Record<string, string | string[] | undefined>
  body: string
  /** The JSON-RPC message of an MCP request. */
  rpc?: { id?: number; method: string; params?: Record<string, unknown> }
}

export interface McpAnswerStyle {
  format: 'json' | 'sse'
  framing: 'lf' | 'crlf'
  /** Cut an event stream into writes of this many bytes; 0 sends it whole. */
  chunkBytes: number
  /** A notification and a keep-alive comment before the response in the stream. */
  noiseFirst: boolean
}

export interface McpFault {
  /** The JSON-RPC method it answers ("initialize", "tools/call"). */
  method: string
  status: number
  body?: string
  contentType?: string
}

export interface FakeNotion {
  port: number
  redirects: Record<string, string>
  connectTo: string[]
  workspaceName: string
  pages: FakeNotionPage[]
  databases: FakeNotionDatabase[]
  /** The next view queries answer these texts instead of their rows, each once, in order. */
  queryAnswers: string[]
  requests: NotionRequest[]
  style: McpAnswerStyle
  /** Token answers carry no refresh token (the access token then never expires). */
  withoutRefreshToken: boolean
  issuedAccessTokens: string[]
  revokedTokens: string[]
  /** Registered client ids, in order. */
  clients: string[]
  /** The next MCP requests of these methods get these answers, each once, in order. */
  failNext(fault: McpFault): void
  /** Registrations get this answer while it is set. */
  registrationRefusal: { status: number; body: unknown } | null
  /** The next token answer instead of the normal one (once); a Buffer body goes out as it is, as HTML. */
  failNextToken(answer: { status: number; body: unknown }): void
  /** Holds token answers until the returned function is called. */
  holdTokenAnswers(): () => void
  /** Holds tool calls until the returned function is called. */
  holdToolCalls(): () => void
  /** The MCP sessions opened so far are forgotten: their next requests answer 404. */
  forgetSessions(): void
  /** Makes the current access token stale: the endpoint answers 401 until a refresh. */
  expireAccessToken(): void
  /** Loads the authorisation page as a browser would and gives where it redirects. */
  visitAuthorize(authUrl: string, outcome?: 'grant' | 'deny'): Promise<string>
  /** The tool calls in order, as name and arguments. */
  toolCalls(): { name: string; args: Record<string, unknown> }[]
  close(): Promise<void>
}

function json(response: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}): void {
  response.writeHead(status, { 'Content-Type': 'application/json', ...headers })
  response.end(JSON.stringify(body))
}

const base64Url = (bytes: Buffer) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
const pause = () => new Promise((resolve) => setTimeout(resolve, 5))
const dashless = (id: string) => id.replace(/-/g, '').toLowerCase()

/** Starts the fake on a free port of 127.0.0.1; with `ca`, HTTPS under Notion's MCP host. */
export async function startFakeNotion(options: { ca?: TestCa } = {}): Promise<FakeNotion> {
  const clients = new Map<string, string[]>()
  const grants = new Map<string, { clientId: string; challenge: string; redirectUri: string }>()
  const refreshTokens = new Set<string>()
  const sessions = new Set<string>()
  const faults: McpFault[] = []
  let tokenFailure: { status: number; body: unknown } | null = null
  const tokenGate = answerGate()
  const toolGate = answerGate()
  let nextId = 1
  const sockets = new Set<Socket>()

  const fake: FakeNotion = {
    port: 0,
    redirects: {},
    connectTo: [],
    workspaceName: '오르베인 팀',
    pages: [],
    databases: [],
    queryAnswers: [],
    requests: [],
    style: { format: 'json', framing: 'lf', chunkBytes: 0, noiseFirst: false },
    withoutRefreshToken: false,
    registrationRefusal: null,
    issuedAccessTokens: [],
    revokedTokens: [],
    clients: [],
    failNext: (fault) => {
      faults.push(fault)
    },
    failNextToken: (answer) => {
      tokenFailure = answer
    },
    holdTokenAnswers: () => tokenGate.hold(),
    holdToolCalls: () => toolGate.hold(),
    forgetSessions: () => sessions.clear(),
    expireAccessToken: () => {
      fake.issuedAccessTokens.push(`stale-${nextId++}`)
    },
    visitAuthorize: (authUrl, outcome = 'grant') =>
      new Promise<string>((resolve, reject) => {
        const url = new URL(authUrl)
        if (outcome === 'deny') url.searchParams.set('deny', '1')
        const send = options.ca ? httpsRequest : httpRequest
        const outgoing = send(
          {
            host: '127.0.0.1',
            port: fake.port,
            path: url.pathname + url.search,
            method: 'GET',
            ...(options.ca ? { ca: readFileSync(options.ca.certPath), servername: NOTION_MCP_HOST } : {}),
          },
          (answer) => {
            answer.resume()
            const location = answer.headers.location
            if (answer.statusCode !== 302 || !location) reject(new Error(`authorisation page answered ${answer.statusCode}`))
            else resolve(location)
          },
        )
        outgoing.on('error', reject)
        outgoing.end()
      }),
    toolCalls: () =>
      fake.requests
        .filter((request) => request.rpc?.method === 'tools/call')
        .map((request) => ({ name: String(request.rpc!.params!.name), args: request.rpc!.params!.arguments as Record<string, unknown> })),
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy()
        server.close(() => resolve())
      }),
  }

  const issueAccess = () => {
    const token = `notion-access-${nextId++}`
    fake.issuedAccessTokens.push(token)
    return token
  }

  function register(request: NotionRequest, response: ServerResponse): void {
    if (fake.registrationRefusal) return json(response, fake.registrationRefusal.status, fake.registrationRefusal.body)
    const body = JSON.parse(request.body) as { redirect_uris?: string[]; token_endpoint_auth_method?: string }
    if (body.token_endpoint_auth_method !== 'none' || !body.redirect_uris?.length) return json(response, 400, { error: 'invalid_client_metadata' })
    const clientId = `client-${nextId++}`
    clients.set(clientId, body.redirect_uris)
    fake.clients.push(clientId)
    json(response, 201, { client_id: clientId, redirect_uris: body.redirect_uris })
  }

  function authorize(request: NotionRequest, response: ServerResponse): void {
    const query = request.query
    const clientId = query.get('client_id') ?? ''
    const redirectUri = query.get('redirect_uri') ?? ''
    if (!clients.get(clientId)?.includes(redirectUri) || query.get('code_challenge_method') !== 'S256') {
      response.writeHead(400, { 'Content-Type': 'text/plain' })
      response.end('invalid authorisation request')
      return
    }
    const redirect = new URL(redirectUri)
    redirect.searchParams.set('state', query.get('state') ?? '')
    if (query.get('deny') === '1') {
      redirect.searchParams.set('error', 'access_denied')
    } else {
      const code = `code-${nextId++}`
      grants.set(code, { clientId, challenge: query.get('code_challenge') ?? '', redirectUri })
      redirect.searchParams.set('code', code)
    }
    response.writeHead(302, { Location: redirect.toString() })
    response.end()
  }

  function tokenAnswer(): Record<string, unknown> {
    const answer: Record<string, unknown> = { access_token: issueAccess(), token_type: 'bearer', workspace_name: fake.workspaceName }
    if (!fake.withoutRefreshToken) {
      const refresh = `notion-refresh-${randomBytes(6).toString('hex')}`
      refreshTokens.add(refresh)
      Object.assign(answer, { refresh_token: refresh, expires_in: 3600 })
    }
    return answer
  }

  function token(request: NotionRequest, response: ServerResponse): void {
    const form = new URLSearchParams(request.body)
    const clientId = form.get('client_id') ?? ''
    if (!form.has('grant_type')) {
      fake.revokedTokens.push(form.get('token') ?? '')
      refreshTokens.delete(form.get('token') ?? '')
      return json(response, 200, {})
    }
    if (!clients.has(clientId)) return json(response, 401, { error: 'invalid_client' })
    if (tokenFailure) {
      const failure = tokenFailure
      tokenFailure = null
      if (Buffer.isBuffer(failure.body)) return rawAnswer(response, failure.status, failure.body)
      return json(response, failure.status, failure.body)
    }
    if (form.get('grant_type') === 'authorization_code') {
      const grant = grants.get(form.get('code') ?? '')
      grants.delete(form.get('code') ?? '')
      const verifier = form.get('code_verifier') ?? ''
      const valid = grant && grant.clientId === clientId && grant.redirectUri === form.get('redirect_uri') && base64Url(createHash('sha256').update(verifier).digest()) === grant.challenge
      return valid ? json(response, 200, tokenAnswer()) : json(response, 400, { error: 'invalid_grant', error_description: 'Bad code or verifier' })
    }
    if (form.get('grant_type') === 'refresh_token') {
      const refresh = form.get('refresh_token') ?? ''
      if (!refreshTokens.has(refresh)) return json(response, 400, { error: 'invalid_grant' })
      return json(response, 200, { access_token: issueAccess(), expires_in: 3600 })
    }
    json(response, 400, { error: 'unsupported_grant_type' })
  }

  const idOf = (ref: string) => /([0-9a-f]{32})(?:[?#]|$)/i.exec(dashless(ref))?.[1] ?? dashless(ref)
  const findPage = (ref: string) => fake.pages.find((page) => page.id === idOf(ref))
  const findDatabase = (ref: string) => fake.databases.find((database) => database.id === idOf(ref))

  function runTool(name: string, args: Record<string, unknown>): Record<string, unknown> {
    const text = (value: string, isError = false) => ({ content: [{ type: 'text', text: value }], ...(isError ? { isError: true } : {}) })
    if (name === 'notion-fetch' && args.id === 'self') return text(JSON.stringify({ self: { workspace: { name: fake.workspaceName } } }))
    if (name === 'notion-fetch') {
      const reference = describeReference(fake.databases, String(args.id))
      if (reference !== null) return text(reference)
      const database = findDatabase(String(args.id))
      if (database) return text(describeDatabase(database))
      const page = findPage(String(args.id))
      if (!page) return text(`Could not find page with ID: ${String(args.id)}`, true)
      return text(JSON.stringify({ title: page.title, url: `https://www.notion.so/${page.id}`, text: page.markdown, last_edited_time: page.lastEdited ?? '' }))
    }
    if (name === 'notion-query-data-sources') {
      const data = (args.data ?? {}) as { mode?: string; view_url?: string }
      const rows = data.mode === 'view' ? queryView(fake.databases, String(data.view_url ?? '')) : null
      if (rows === null) return text(`Could not find view: ${String(data.view_url)}`, true)
      return text(fake.queryAnswers.shift() ?? rows)
    }
    if (name === 'notion-search') {
      const query = String(args.query).toLowerCase()
      const results = [...fake.pages, ...fake.databases]
        .filter((page) => page.title.toLowerCase().includes(query))
        .slice(0, Number(args.page_size) || 20)
        .map((page) => ({ id: page.id, title: page.title, url: `https://www.notion.so/${page.id}`, path: 'path' in page ? (page.path ?? '') : '' }))
      return text(JSON.stringify({ results }))
    }
    return text(`Unknown tool: ${name}`, true)
  }

  async function answerRpc(response: ServerResponse, message: Record<string, unknown>, headers: Record<string, string> = {}): Promise<void> {
    if (fake.style.format === 'json') return json(response, 200, message, headers)
    const breakLine = fake.style.framing === 'crlf' ? '\r\n' : '\n'
    const event = (data: unknown) => `event: message${breakLine}data: ${JSON.stringify(data)}${breakLine}${breakLine}`
    const noise = fake.style.noiseFirst ? `: keep-alive${breakLine}${breakLine}` + event({ jsonrpc: '2.0', method: 'notifications/message', params: { level: 'info' } }) : ''
    const bytes = Buffer.from(noise + event(message), 'utf8')
    response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache', ...headers })
    response.flushHeaders()
    const size = fake.style.chunkBytes || bytes.length
    for (let at = 0; at < bytes.length; at += size) {
      response.write(bytes.subarray(at, at + size))
      await pause()
    }
    response.end()
  }

  async function mcp(request: NotionRequest, response: ServerResponse): Promise<void> {
    const rpc = request.rpc!
    const faultAt = faults.findIndex((fault) => fault.method === rpc.method)
    if (faultAt >= 0) {
      const [fault] = faults.splice(faultAt, 1)
      response.writeHead(fault.status, { 'Content-Type': fault.contentType ?? 'application/json' })
      response.end(fault.body ?? '')
      return
    }
    const bearer = String(request.headers.authorization ?? '').replace(/^Bearer /, '')
    if (bearer !== fake.issuedAccessTokens.at(-1)) return json(response, 401, { error: 'invalid_token', error_description: 'The access token is invalid' })
    if (rpc.method === 'initialize') {
      const sessionId = `session-${nextId++}`
      sessions.add(sessionId)
      const result = { protocolVersion: '2025-06-18', capabilities: { tools: {} }, serverInfo: { name: 'fake-notion', version: '1' } }
      return answerRpc(response, { jsonrpc: '2.0', id: rpc.id, result }, { 'Mcp-Session-Id': sessionId })
    }
    if (!sessions.has(String(request.headers['mcp-session-id'] ?? ''))) return json(response, 404, { error: 'Session not found' })
    if (rpc.id === undefined) {
      response.writeHead(202)
      response.end()
      return
    }
    if (rpc.method !== 'tools/call') return json(response, 200, { jsonrpc: '2.0', id: rpc.id, error: { code: -32601, message: 'Method not found' } })
    const params = rpc.params as { name: string; arguments: Record<string, unknown> }
    await toolGate.passed()
    await answerRpc(response, { jsonrpc: '2.0', id: rpc.id, result: runTool(params.name, params.arguments ?? {}) })
  }

  const listener = async (incoming: IncomingMessage, response: ServerResponse) => {
    const url = new URL(incoming.url ?? '/', 'http://fake')
    const request: NotionRequest = { method: incoming.method ?? 'GET', path: url.pathname, query: url.searchParams, headers: incoming.headers, body: (await readBody(incoming)).toString('utf8') }
    if (request.path === '/mcp' && request.method === 'POST') request.rpc = JSON.parse(request.body) as NotionRequest['rpc']
    fake.requests.push(request)
    if (request.path === '/register' && request.method === 'POST') return register(request, response)
    if (request.path === '/authorize' && request.method === 'GET') return authorize(request, response)
    if (request.path === '/token' && request.method === 'POST') {
      await tokenGate.passed()
      return token(request, response)
    }
    if (request.path === '/mcp' && request.method === 'POST') return mcp(request, response)
    json(response, 404, { error: 'not_found' })
  }

  const handle = (incoming: IncomingMessage, response: ServerResponse) => {
    listener(incoming, response).catch((error: unknown) => {
      if (!response.headersSent) response.writeHead(500)
      response.end(String(error))
    })
  }
  const server: Server = options.ca ? createHttpsServer(options.ca.issue([NOTION_MCP_HOST]), handle) : createHttpServer(handle)
  server.on('connection', (socket: Socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  fake.port = (server.address() as AddressInfo).port
  fake.redirects[`https://${NOTION_MCP_HOST}`] = options.ca ? `https://${NOTION_MCP_HOST}` : `http://127.0.0.1:${fake.port}`
  fake.connectTo = options.ca ? [`${NOTION_MCP_HOST}:443:127.0.0.1:${fake.port}`] : []
  return fake
}
