import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeSyncServer, type FakeSyncServer } from '@fakes/fakeSyncServer'
import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import {
  accountExists,
  deleteAccount,
  getChanges,
  getFile,
  getServerTimeOffsetMs,
  health,
  openEvents,
  putFile,
  resetServerTimeOffsetForTests,
  SSE_READ_TIMEOUT_MS,
  SyncAuthError,
  SyncLockedError,
  type SyncConnection,
} from './syncClient'
import type { SyncKeys } from './syncKeys'

const KEYS: SyncKeys = { accountId: 'a'.repeat(64), authKey: 'b'.repeat(64), encKeyRaw: new Uint8Array(32), pathKeyRaw: new Uint8Array(32) }
const FILE = 'f'.repeat(64)

describe('sync server client over the fake service', () => {
  let bridge: FakeBridge
  let fake: FakeSyncServer
  let connection: SyncConnection

  beforeEach(async () => {
    resetServerTimeOffsetForTests()
    bridge = installFakeBridge()
    installFakeHttp(bridge)
    fake = await startFakeSyncServer()
    connection = { baseUrl: fake.address + '/', keys: KEYS }
  })
  afterEach(async () => {
    bridge.uninstall()
    await fake.close()
  })

  it('stores, lists, fetches and deletes a file with its time, and sends the bearer key', async () => {
    expect(await accountExists(fake.address, KEYS.accountId)).toBe(false)
    expect(await putFile(connection, FILE, new Uint8Array([1, 2, 3]), 1000)).toEqual({ ok: true, seq: 1 })
    expect(await accountExists(fake.address, KEYS.accountId)).toBe(true)
    expect(await getChanges(connection, 0)).toEqual({ seq: 1, changes: [{ fileId: FILE, seq: 1, updatedMs: 1000, deleted: 0 }] })
    const file = await getFile(connection, FILE)
    expect({ ...file, blob: [...file!.blob] }).toEqual({ blob: [1, 2, 3], updatedMs: 1000, seq: 1 })
    expect(fake.log('put')[0].headers.authorization).toBe(`Bearer ${KEYS.authKey}`)

    expect(await putFile(connection, FILE, null, 2000)).toEqual({ ok: true, seq: 2 })
    const deletion = fake.log('put')[1]
    expect([deletion.headers['x-deleted'], deletion.headers['x-updated-ms'], deletion.body.length]).toEqual(['1', '2000', 0])
    expect(await getFile(connection, FILE)).toBeNull()
    expect((await getChanges(connection, 1)).changes).toEqual([{ fileId: FILE, seq: 2, updatedMs: 2000, deleted: 1 }])

    await deleteAccount(connection)
    expect(await accountExists(fake.address, KEYS.accountId)).toBe(false)
  })

  it('answers a put that does not supersede the stored version as a conflict', async () => {
    await putFile(connection, FILE, new Uint8Array([1]), 5000)
    expect(await putFile(connection, FILE, new Uint8Array([2]), 5000)).toEqual({ ok: false, conflict: true, remoteUpdatedMs: 5000 })
  })

  it('reads a 409 without JSON as a conflict with time 0', async () => {
    fake.server.on('PUT', /\/files\//, { status: 409, body: 'busy' })
    expect(await putFile(connection, FILE, new Uint8Array([1]), 1)).toEqual({ ok: false, conflict: true, remoteUpdatedMs: 0 })
  })

  it.each([
    ['a 401', () => (fake.fault = 'unauthorized'), (error: unknown) => error instanceof SyncAuthError],
    ['a 429 without a time', () => (fake.fault = 'locked'), (error: unknown) => error instanceof SyncLockedError && error.retryAfterMs === 60000],
    ['a 429 with its time', () => ((fake.fault = 'locked'), (fake.lockedRetryMs = 12000)), (error: unknown) => error instanceof SyncLockedError && error.retryAfterMs === 12000],
  ])('turns %s into its error on every checked call', async (_, arrange, isExpected) => {
    arrange()
    for (const call of [() => getChanges(connection, 0), () => getFile(connection, FILE), () => putFile(connection, FILE, null, 1), () => deleteAccount(connection)]) {
      const error = await call().then(() => null, (e: unknown) => e)
      expect(isExpected(error), String(error)).toBe(true)
    }
  })

  it('refuses a second key for an existing account', async () => {
    await getChanges(connection, 0)
    const intruder = { ...connection, keys: { ...KEYS, authKey: 'c'.repeat(64) } }
    await expect(getChanges(intruder, 0)).rejects.toBeInstanceOf(SyncAuthError)
  })

  it('follows the server clock only from a valid x-server-time', async () => {
    fake.skewMs = 10000
    await getChanges(connection, 0)
    expect(Math.abs(getServerTimeOffsetMs() - 10000)).toBeLessThan(1000)
    for (const header of ['0', 'soon']) {
      fake.server.on('GET', /\/changes\//, { status: 200, headers: { 'x-server-time': header }, body: '{"seq":0,"changes":[]}' })
      await getChanges(connection, 0)
      expect(Math.abs(getServerTimeOffsetMs() - 10000), header).toBeLessThan(1000)
    }
  })

  it('checks health without failing', async () => {
    expect(await health(fake.address)).toBe(true)
    fake.fault = 'down'
    expect(await health(fake.address)).toBe(false)
    expect(await health('http://127.0.0.1:1')).toBe(false)
  })

  it('returns without error when the server closes the stream at once, and announces the current seq on open', async () => {
    fake.fault = 'drop-stream'
    await expect(openEvents(connection, () => undefined, new AbortController().signal)).resolves.toBeUndefined()
    fake.fault = null
    await putFile(connection, FILE, new Uint8Array([1]), 1)
    const abort = new AbortController()
    const seen: number[] = []
    const stream = openEvents(connection, (seq) => {
      seen.push(seq)
      abort.abort()
    }, abort.signal).catch((error: Error) => error.name)
    expect(await stream).toBe('AbortError')
    expect(seen).toEqual([1])
  })

  it('delivers announced sequence numbers and returns when the stream ends', async () => {
    fake.server.on('GET', /\/events$/, (_, response) => {
      response.writeHead(200, { 'Content-Type': 'text/event-stream' })
      response.write(': hello\nevent: change\r\ndata: {"seq": 4}\r\n\ndata: not json\n\ndata: {"seq":')
      setTimeout(() => response.end(' 9}\n\n'), 20)
    })
    const seen: number[] = []
    await openEvents(connection, (seq) => seen.push(seq), new AbortController().signal)
    expect(seen).toEqual([4, 9])
  })
})

// Streams scripted by hand, so that fake timers can run the 90-second silence.
describe('sync event stream timing', () => {
  let bridge: FakeBridge
  let chunks: (string | null)[]
  let nextRead: () => void

  beforeEach(() => {
    bridge = installFakeBridge()
    chunks = []
    nextRead = () => undefined
    bridge.handle('plugin:http|fetch', () => 1)
    bridge.handle('plugin:http|fetch_send', () => ({ status: 200, statusText: 'OK', url: 'x', headers: [], rid: 2 }))
    bridge.handle('plugin:http|fetch_cancel', () => null)
    bridge.handle('plugin:http|fetch_cancel_body', () => null)
    bridge.handle('plugin:http|fetch_read_body', () => {
      if (chunks.length === 0) return new Promise<never>((_, reject) => (nextRead = () => reject('cancelled')))
      const chunk = chunks.shift()!
      if (chunk === null) return new Uint8Array([1])
      return new Uint8Array([...new TextEncoder().encode(chunk), 0])
    })
  })
  afterEach(() => {
    nextRead()
    vi.useRealTimers()
    bridge.uninstall()
  })

  it('fails with the heartbeat message after 90 s of silence, not before', async () => {
    vi.useFakeTimers()
    chunks = ['data: {"seq":1}\n']
    const seen: number[] = []
    const stream = openEvents({ baseUrl: 'http://127.0.0.1:9', keys: KEYS }, (seq) => seen.push(seq), new AbortController().signal)
    const outcome = stream.then(() => 'returned', (error: Error) => error.message)
    await vi.advanceTimersByTimeAsync(SSE_READ_TIMEOUT_MS - 1)
    expect(seen).toEqual([1])
    let settled = false
    void outcome.then(() => (settled = true))
    await vi.advanceTimersByTimeAsync(0)
    expect(settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(await outcome).toBe('sync events 하트비트 끊김 — 재연결')
  })
})
