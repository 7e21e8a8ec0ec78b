// A fake of the maker's sync service under "/sync/v1": accounts bound to the first bearer key they
// see, opaque files with versions and deletions, the change feed, and event streams that announce
// every new sequence number. Switches for the failures a real server shows; every request is logged.
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

export interface StoredFile {
  blob: Buffer
  updatedMs: number
  seq: number
  deleted: boolean
  /** The time the file's own answer claims, when a forged version says another than the feed. */
  servedUpdatedMs?: number
}

export interface SyncAccount {
  authKey: string
  files: Map<string, StoredFile>
}

export type SyncFault =
  | 'unauthorized' // 401 to every authenticated request
  | 'locked' // 429 with `lockedRetryMs` to every authenticated request
  | 'conflict' // 409 to every put, with the stored time (0 when none)
  | 'drop-stream' // event streams close cleanly right after their head
  | 'silent-stream' // event streams send their head and then nothing
  | 'down' // 503 to everything, health included

/** A failure in place of one authenticated answer: the connection dropped, no answer at all, a
 *  status, or (for the change feed) its changes reversed or each listed twice. */
export type SyncChaos = 'drop' | 'stall' | 500 | 429 | 409 | 'reorder' | 'repeat'

export interface FakeSyncServer {
  server: FakeServer
  /** The address a user types as the server address. */
  address: string
  accounts: Map<string, SyncAccount>
  fault: SyncFault | null
  lockedRetryMs: number | undefined
  /** Decides per authenticated request ("changes", "files", "put", ...) a failure to answer with. */
  chaos: ((kind: string) => SyncChaos | null) | null
  /** Decides per authenticated request whether its answer waits: the request is logged and then
   *  answered only once the returned promise settles (a device killed meanwhile gets none). */
  holdAnswer: ((kind: string, request: LoggedRequest) => Promise<void> | null) | null
  /** Added to the real time in x-server-time. */
  skewMs: number
  /** The newest sequence number handed out, over all accounts. */
  readonly seq: number
  /** Streams whose connection is still open. */
  readonly openStreams: number
  /** Authenticated requests of one kind ("changes", "files", "put", "events", ...), in order. */
  log: (kind?: string) => LoggedRequest[]
  /** Stores bytes as a new version of a file and announces it, as a broken or hostile server would;
   *  `servedUpdatedMs` is the time the file's own answer then claims (the feed's by default). */
  forge: (accountId: string, fileId: string, blob: Buffer, updatedMs: number, servedUpdatedMs?: number) => void
  close: () => Promise<void>
}

export interface FakeSyncOptions {
  /** Serve HTTPS under this host name (needs `ca`); plain HTTP on 127.0.0.1 otherwise. */
  hostname?: string
  ca?: TestCa
  /** Period of the ": ping" comment on open streams. */
  heartbeatMs?: number
}

const ACCOUNT = /^\/sync\/v1\/a\/([0-9a-f]{64})(?:\/(exists|changes|files|events)(?:\/([^/]+))?)?$/

function json(response: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}) {
  response.writeHead(status, { 'Content-Type': 'application/json', ...headers })
  response.end(JSON.stringify(body))
}

/** Starts an empty sync service. */
export async function startFakeSyncServer(options: FakeSyncOptions = {}): Promise<FakeSyncServer> {
  const server = await startFakeServer(options.hostname ? { hostname: options.hostname, ca: options.ca } : {})
  const accounts = new Map<string, SyncAccount>()
  const streams = new Map<string, Set<ServerResponse>>()
  const authenticated: { kind: string; request: LoggedRequest }[] = []
  let seq = 0

  const fake: FakeSyncServer = {
    server,
    address: server.origin,
    accounts,
    fault: null,
    lockedRetryMs: undefined,
    chaos: null,
    holdAnswer: null,
    skewMs: 0,
    get seq() {
      return seq
    },
    get openStreams() {
      return [...streams.values()].reduce((sum, set) => sum + set.size, 0)
    },
    log: (kind) => authenticated.filter((entry) => kind === undefined || entry.kind === kind).map((entry) => entry.request),
    forge: (accountId, fileId, blob, updatedMs, servedUpdatedMs) => {
      const account = accounts.get(accountId)
      if (!account) throw new RangeError(`No account ${accountId}`)
      seq += 1
      account.files.set(fileId, { blob, updatedMs, seq, deleted: false, servedUpdatedMs })
      announce(accountId)
    },
    close: async () => {
      for (const set of streams.values()) for (const stream of set) stream.destroy()
      await server.close()
    },
  }
  const timeHeader = () => ({ 'x-server-time': String(Date.now() + fake.skewMs) })

  // The account of an authenticated request, or null once it was answered with a refusal.
  function authorise(request: LoggedRequest, response: ServerResponse, accountId: string): SyncAccount | null {
    if (fake.fault === 'locked') {
      json(response, 429, fake.lockedRetryMs === undefined ? {} : { retryAfterMs: fake.lockedRetryMs }, timeHeader())
      return null
    }
    const key = String(request.headers.authorization ?? '').replace(/^Bearer /, '')
    let account = accounts.get(accountId)
    if (!account && key) {
      account = { authKey: key, files: new Map() }
      accounts.set(accountId, account)
    }
    if (fake.fault === 'unauthorized' || !account || account.authKey !== key) {
      json(response, 401, { error: 'unauthorized' }, timeHeader())
      return null
    }
    return account
  }

  function announce(accountId: string) {
    for (const stream of streams.get(accountId) ?? []) stream.write(`data: ${JSON.stringify({ seq })}\n\n`)
  }

  function openStream(accountId: string, response: ServerResponse) {
    response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache', ...timeHeader() })
    response.flushHeaders()
    if (fake.fault === 'drop-stream') {
      response.end()
      return
    }
    const set = streams.get(accountId) ?? new Set()
    streams.set(accountId, set)
    set.add(response)
    const heartbeat =
      fake.fault === 'silent-stream' ? undefined : setInterval(() => response.write(': ping\n\n'), options.heartbeatMs ?? 30000)
    response.on('close', () => {
      clearInterval(heartbeat)
      set.delete(response)
    })
    if (fake.fault !== 'silent-stream') response.write(`data: ${JSON.stringify({ seq })}\n\n`)
  }

  server.on('GET', '/sync/v1/health', (_, response) => {
    if (fake.fault === 'down') return json(response, 503, {})
    json(response, 200, { ok: true }, timeHeader())
  })

  for (const method of ['GET', 'PUT', 'DELETE']) {
    server.on(method, ACCOUNT, async (request, response) => {
      if (fake.fault === 'down') return json(response, 503, {})
      const [, accountId, kind, arg] = ACCOUNT.exec(request.path)!
      if (kind === 'exists' && method === 'GET') return json(response, 200, { exists: accounts.has(accountId) })
      const logKind = method === 'PUT' ? 'put' : method === 'DELETE' ? 'delete' : (kind ?? 'account')
      authenticated.push({ kind: logKind, request })
      const held = fake.holdAnswer?.(logKind, request)
      if (held) await held
      if (response.destroyed) return
      const chaos = fake.chaos?.(logKind) ?? null
      if (chaos === 'drop') return void response.socket?.destroy()
      if (chaos === 'stall') return
      if (typeof chaos === 'number') return json(response, chaos, chaos === 429 ? { retryAfterMs: 10 } : chaos === 409 ? { updatedMs: 0 } : {}, timeHeader())
      const account = authorise(request, response, accountId)
      if (!account) return
      if (method === 'DELETE' && !kind) {
        accounts.delete(accountId)
        return json(response, 200, { ok: true }, timeHeader())
      }
      if (kind === 'changes' && method === 'GET') {
        const cursor = Number(arg) || 0
        const changes = [...account.files.entries()]
          .filter(([, file]) => file.seq > cursor)
          .sort((a, b) => a[1].seq - b[1].seq)
          .map(([fileId, file]) => ({ fileId, seq: file.seq, updatedMs: file.updatedMs, deleted: file.deleted ? 1 : 0 }))
        if (chaos === 'reorder') changes.reverse()
        return json(response, 200, { seq, changes: chaos === 'repeat' ? changes.flatMap((change) => [change, change]) : changes }, timeHeader())
      }
      if (kind === 'files' && arg && method === 'GET') {
        const file = account.files.get(arg)
        if (!file || file.deleted) return json(response, 404, { error: 'not found' }, timeHeader())
        response.writeHead(200, {
          'Content-Type': 'application/octet-stream',
          'x-updated-ms': String(file.servedUpdatedMs ?? file.updatedMs),
          'x-seq': String(file.seq),
          ...timeHeader(),
        })
        response.end(file.blob)
        return
      }
      if (kind === 'files' && arg && method === 'PUT') {
        const updatedMs = Number(request.headers['x-updated-ms'])
        const deleted = request.headers['x-deleted'] === '1'
        const stored = account.files.get(arg)
        if (fake.fault === 'conflict' || (stored && !(updatedMs > stored.updatedMs)))
          return json(response, 409, { updatedMs: stored?.updatedMs ?? 0 }, timeHeader())
        seq += 1
        account.files.set(arg, { blob: deleted ? Buffer.alloc(0) : request.body, updatedMs, seq, deleted })
        json(response, 200, { seq }, timeHeader())
        return announce(accountId)
      }
      if (kind === 'events' && method === 'GET') return openStream(accountId, response)
      json(response, 404, { error: 'no such call' })
    })
  }
  return fake
}
