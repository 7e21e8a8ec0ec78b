/// The sync protocol under "/sync/v1" of the maker's server: the change feed, encrypted files, account
/// checks and the event stream. Every request goes through the shell's HTTP plugin; the server only
/// ever sees the account id, the bearer key, file ids, times and envelopes.
import { httpFetch } from '../../host/http'
import type { SyncKeys } from './syncKeys'

export const SSE_READ_TIMEOUT_MS = 90000
/// The longest a pass's request (the change feed, a file) may take, answer included: a server that
/// accepts and never answers would otherwise hold every later pass of the queue for good.
export const SYNC_REQUEST_TIMEOUT_MS = 60000
const DEFAULT_LOCK_MS = 60000
let requestTimeoutMs = SYNC_REQUEST_TIMEOUT_MS

/// Shortens the request time limit (null restores it); for tests of stalled servers.
export function setSyncRequestTimeoutForTests(ms: number | null): void {
  requestTimeoutMs = ms ?? SYNC_REQUEST_TIMEOUT_MS
}

const passRequestLimit = () => AbortSignal.timeout(requestTimeoutMs)

export interface SyncConnection {
  baseUrl: string
  keys: SyncKeys
}

export interface ChangeRecord {
  fileId: string
  seq: number
  updatedMs: number
  deleted: number
}

export type PutResult = { ok: true; seq: number } | { ok: false; conflict: true; remoteUpdatedMs: number }

/// The account exists but the bearer key does not match (status 401).
export class SyncAuthError extends Error {
  constructor() {
    super('아이디는 있으나 패스키가 일치하지 않습니다')
    this.name = 'SyncAuthError'
  }
}

/// The server refuses for a while after too many wrong attempts (status 429).
export class SyncLockedError extends Error {
  constructor(readonly retryAfterMs: number) {
    super('잘못된 시도가 많아 잠시 사용이 차단되었습니다')
    this.name = 'SyncLockedError'
  }
}

let serverOffsetMs = 0

/// Milliseconds to add to the local clock to get the server's; 0 until a server said its time.
export function getServerTimeOffsetMs(): number {
  return serverOffsetMs
}

/// The server's clock as well as this page knows it.
export function serverNow(): number {
  return Date.now() + serverOffsetMs
}

/// Forgets the offset; for tests.
export function resetServerTimeOffsetForTests(): void {
  serverOffsetMs = 0
}

function noteServerTime(response: Response): void {
  const time = Number(response.headers.get('x-server-time'))
  if (Number.isFinite(time) && time > 0) serverOffsetMs = time - Date.now()
}

async function checked(response: Response): Promise<Response> {
  noteServerTime(response)
  if (response.status === 401) throw new SyncAuthError()
  if (response.status === 429) {
    const body = (await response.json().catch(() => ({}))) as { retryAfterMs?: unknown } | null
    const wait = body?.retryAfterMs
    throw new SyncLockedError(typeof wait === 'number' && Number.isFinite(wait) ? wait : DEFAULT_LOCK_MS)
  }
  return response
}

function syncBase(connection: SyncConnection): string {
  return `${connection.baseUrl.replace(/\/+$/, '')}/sync/v1/a/${connection.keys.accountId}`
}

function bearer(connection: SyncConnection): Record<string, string> {
  return { Authorization: `Bearer ${connection.keys.authKey}` }
}

function numberOr0(text: string | null): number {
  const value = Number(text)
  return text !== null && Number.isFinite(value) ? value : 0
}

/// The changes after `cursor` and the newest sequence number.
export async function getChanges(connection: SyncConnection, cursor: number): Promise<{ seq: number; changes: ChangeRecord[] }> {
  const response = await checked(
    await httpFetch(`${syncBase(connection)}/changes/${cursor}`, { headers: bearer(connection), connectTimeout: 10000, signal: passRequestLimit() }),
  )
  if (!response.ok) throw new Error(`sync changes HTTP ${response.status}`)
  const body = (await response.json()) as { seq?: unknown; changes?: unknown } | null
  const changes = Array.isArray(body?.changes) ? body.changes : []
  const records = changes.filter(isChangeRecord)
  if (records.length < changes.length) console.warn(`[sync] 변경 목록의 잘못된 항목 ${changes.length - records.length}개를 건너뜁니다`)
  return { seq: Number(body?.seq) || 0, changes: records.map(({ fileId, seq, updatedMs, deleted }) => ({ fileId, seq, updatedMs, deleted: deleted ? 1 : 0 })) }
}

const FILE_ID = /^[0-9a-f]{64}$/

// A damaged entry must neither stop the pass nor steer a request to another address.
function isChangeRecord(value: unknown): value is ChangeRecord {
  if (typeof value !== 'object' || value === null) return false
  const { fileId, seq, updatedMs } = value as Record<string, unknown>
  return typeof fileId === 'string' && FILE_ID.test(fileId) && Number.isSafeInteger(seq) && typeof updatedMs === 'number' && Number.isFinite(updatedMs)
}

/// A stored envelope with its time and sequence number.
export interface RemoteFile {
  blob: Uint8Array
  updatedMs: number
  seq: number
}

/// The stored envelope with its time and sequence number, or null when the server has no such file.
export async function getFile(connection: SyncConnection, fileId: string): Promise<RemoteFile | null> {
  const response = await checked(
    await httpFetch(`${syncBase(connection)}/files/${fileId}`, { headers: bearer(connection), connectTimeout: 10000, signal: passRequestLimit() }),
  )
  if (response.status === 404) return null
  if (!response.ok) throw new Error(`sync get HTTP ${response.status}`)
  return {
    blob: new Uint8Array(await response.arrayBuffer()),
    updatedMs: numberOr0(response.headers.get('x-updated-ms')),
    seq: numberOr0(response.headers.get('x-seq')),
  }
}

/// Stores an envelope, or a deletion when `envelope` is null; a 409 is a conflict, not a failure.
export async function putFile(
  connection: SyncConnection,
  fileId: string,
  envelope: Uint8Array | null,
  updatedMs: number,
): Promise<PutResult> {
  const response = await checked(
    await httpFetch(`${syncBase(connection)}/files/${fileId}`, {
      method: 'PUT',
      headers: {
        ...bearer(connection),
        'Content-Type': 'application/octet-stream',
        'X-Updated-Ms': String(Math.round(updatedMs)),
        'X-Deleted': envelope ? '0' : '1',
      },
      body: envelope ? new Uint8Array(envelope) : new Uint8Array(0),
      connectTimeout: 15000,
      signal: passRequestLimit(),
    }),
  )
  if (response.status === 409) {
    const body = (await response.json().catch(() => null)) as { updatedMs?: unknown } | null
    const remote = Number(body?.updatedMs)
    return { ok: false, conflict: true, remoteUpdatedMs: Number.isFinite(remote) ? remote : 0 }
  }
  if (!response.ok) throw new Error(`sync put HTTP ${response.status}`)
  const body = (await response.json()) as { seq?: number }
  return { ok: true, seq: Number(body.seq) || 0 }
}

/// Deletes the account and everything stored for it.
export async function deleteAccount(connection: SyncConnection): Promise<void> {
  const response = await checked(
    await httpFetch(syncBase(connection), { method: 'DELETE', headers: bearer(connection), connectTimeout: 15000 }),
  )
  if (!response.ok) throw new Error(`sync delete HTTP ${response.status}`)
}

/// Whether any device registered this account id; needs no key.
export async function accountExists(address: string, accountId: string): Promise<boolean> {
  const response = await httpFetch(`${address.replace(/\/+$/, '')}/sync/v1/a/${accountId}/exists`, { connectTimeout: 10000 })
  if (!response.ok) throw new Error(`sync exists HTTP ${response.status}`)
  const body = (await response.json()) as { exists?: unknown }
  return Boolean(body.exists)
}

/// True when the server answers its health check; never fails.
export async function health(address: string): Promise<boolean> {
  try {
    const response = await httpFetch(`${address.replace(/\/+$/, '')}/sync/v1/health`, { connectTimeout: 5000 })
    noteServerTime(response)
    await response.body?.cancel().catch(() => undefined)
    return response.ok
  } catch {
    return false
  }
}

function readWithTimeout<T>(read: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const silence = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('sync events 하트비트 끊김 — 재연결')), SSE_READ_TIMEOUT_MS)
  })
  return Promise.race([read, silence]).finally(() => clearTimeout(timer))
}

/// Reads the account's event stream, calling `onOpen` once the server accepted it and `onSeq` with
/// each announced sequence number. Returns when the server ends the stream; fails when it stays
/// silent for 90 s. `signal` ends the request.
export async function openEvents(
  connection: SyncConnection,
  onSeq: (seq: number) => void,
  signal: AbortSignal,
  onOpen: () => void = () => undefined,
): Promise<void> {
  const response = await checked(
    await httpFetch(`${syncBase(connection)}/events`, {
      headers: { ...bearer(connection), Accept: 'text/event-stream' },
      connectTimeout: 10000,
      signal,
    }),
  )
  if (!response.ok) throw new Error(`sync events HTTP ${response.status}`)
  if (!response.body) throw new Error('No response body')
  onOpen()
  const reader = response.body.getReader()
  const decoder = new TextDecoder()
  let buffer = ''
  try {
    for (;;) {
      const { done, value } = await readWithTimeout(reader.read())
      if (done) return
      buffer += decoder.decode(value, { stream: true })
      const lines = buffer.split('\n')
      buffer = lines.pop() ?? ''
      for (const raw of lines) {
        const line = raw.replace(/\r$/, '').trim()
        if (!line.startsWith('data:')) continue
        try {
          const data = JSON.parse(line.slice(5).trim()) as { seq?: unknown }
          if (typeof data?.seq === 'number') onSeq(data.seq)
        } catch {
          // A data line that is not JSON carries nothing for us.
        }
      }
    }
  } finally {
    reader.cancel().catch(() => undefined)
  }
}
