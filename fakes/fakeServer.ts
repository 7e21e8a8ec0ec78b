// A fake outside service: HTTPS under a public host name (reached through ORVANE_CONNECT_TO) or plain
// HTTP on 127.0.0.1, with scripted or hand-written answers and a log of every request.
import { createServer as createHttpServer, type IncomingMessage, type ServerResponse, type Server } from 'node:http'
import { createServer as createHttpsServer } from 'node:https'
import type { AddressInfo, Socket } from 'node:net'
import type { TestCa } from './testCa'

export interface LoggedRequest {
  method: string
  /** Path and query, as sent. */
  url: string
  path: string
  /** Lower-case names; repeated headers joined by ", " as Node does. */
  headers: Record<string, string | string[] | undefined>
  body: Buffer
}

export interface ScriptedAnswer {
  status?: number
  headers?: Record<string, string | string[]>
  body?: string | Buffer
}

export type Handler = (request: LoggedRequest, response: ServerResponse) => void | Promise<void>

export interface FakeServerOptions {
  /** Serve HTTPS as this host name (or these, the first one the origin) with a certificate from `ca`;
   *  without it, plain HTTP on 127.0.0.1. */
  hostname?: string | string[]
  ca?: TestCa
}

export interface FakeServer {
  port: number
  /** "https://name" for an HTTPS fake, "http://127.0.0.1:port" for a plain one. */
  origin: string
  url: (path: string) => string
  /** The ORVANE_CONNECT_TO entries (comma-separated) that send the host names here; empty for a plain fake. */
  connectTo: string
  /** Every request in arrival order. */
  requests: LoggedRequest[]
  /** Answers `method` and `path` (exact, query ignored, or a pattern); later routes win. */
  on: (method: string, path: string | RegExp, answer: Handler | ScriptedAnswer) => void
  /** Resolves with the first request to `path`, logged already or still to come. */
  nextRequest: (path: string) => Promise<LoggedRequest>
  close: () => Promise<void>
}

interface Route {
  method: string
  path: string | RegExp
  handler: Handler
}

function scripted(answer: ScriptedAnswer): Handler {
  return (_, response) => {
    response.writeHead(answer.status ?? 200, answer.headers ?? {})
    response.end(answer.body ?? '')
  }
}

/** Sends bytes as they are, as a broken or hostile service would answer an API call with a page. */
export function rawAnswer(response: ServerResponse, status: number, body: Buffer): void {
  response.writeHead(status, { 'Content-Type': 'text/html' })
  response.end(body)
}

/** The whole body of a request as it arrived. */
export function readBody(request: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = []
    request.on('data', (chunk: Buffer) => chunks.push(chunk))
    request.on('end', () => resolve(Buffer.concat(chunks)))
    request.on('error', reject)
  })
}

/** Starts a fake on a free port of 127.0.0.1. */
export async function startFakeServer(options: FakeServerOptions = {}): Promise<FakeServer> {
  const routes: Route[] = []
  const requests: LoggedRequest[] = []
  const waiting: { path: string; resolve: (request: LoggedRequest) => void }[] = []
  const sockets = new Set<Socket>()

  const listener = async (incoming: IncomingMessage, response: ServerResponse) => {
    const url = incoming.url ?? '/'
    const logged: LoggedRequest = {
      method: incoming.method ?? 'GET',
      url,
      path: url.split('?')[0],
      headers: incoming.headers,
      body: await readBody(incoming),
    }
    requests.push(logged)
    for (const waiter of waiting.filter((w) => w.path === logged.path)) {
      waiting.splice(waiting.indexOf(waiter), 1)
      waiter.resolve(logged)
    }
    const route = [...routes].reverse().find((candidate) =>
      candidate.method === logged.method &&
      (typeof candidate.path === 'string' ? candidate.path === logged.path : candidate.path.test(logged.path)))
    if (!route) return scripted({ status: 404, body: `no fake route for ${logged.method} ${logged.path}` })(logged, response)
    try {
      await route.handler(logged, response)
    } catch (error) {
      if (!response.headersSent) response.writeHead(500)
      response.end(String(error))
    }
  }

  if (options.hostname && !options.ca) throw new RangeError('an HTTPS fake needs a test CA')
  const names = options.hostname === undefined ? [] : [options.hostname].flat()
  const server: Server = names.length
    ? createHttpsServer(options.ca!.issue(names), listener)
    : createHttpServer(listener)
  server.on('connection', (socket: Socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const port = (server.address() as AddressInfo).port
  const origin = names.length ? `https://${names[0]}` : `http://127.0.0.1:${port}`

  return {
    port,
    origin,
    url: (path) => origin + path,
    connectTo: names.map((name) => `${name}:443:127.0.0.1:${port}`).join(','),
    requests,
    on: (method, path, answer) => routes.push({ method, path, handler: typeof answer === 'function' ? answer : scripted(answer) }),
    nextRequest: (path) => {
      const seen = requests.find((request) => request.path === path)
      return seen ? Promise.resolve(seen) : new Promise((resolve) => waiting.push({ path, resolve }))
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy()
        server.close(() => resolve())
      }),
  }
}

/**
 * Streams server-sent events, each one once `nextEvent` resolves after the one before, until the
 * client goes away or `limit` events were sent. Pacing by the reader's own signal keeps every event
 * in a read of its own however slow the machine. Resolves "closed" when the client went away first,
 * "finished" otherwise.
 */
export function streamEvents(
  response: ServerResponse,
  { nextEvent, limit = 1000, data = (n: number) => JSON.stringify({ seq: n }) }: {
    nextEvent: () => Promise<void>
    limit?: number
    data?: (n: number) => string
  },
): Promise<'closed' | 'finished'> {
  response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
  response.flushHeaders()
  return new Promise((resolve) => {
    let sent = 0
    let closed = false
    response.on('close', () => {
      closed = true
      resolve(sent >= limit ? 'finished' : 'closed')
    })
    const send = async () => {
      while (!closed && sent < limit) {
        response.write(`data: ${data(++sent)}\n\n`)
        await nextEvent()
      }
      if (!closed) {
        response.end()
        resolve('finished')
      }
    }
    void send()
  })
}
