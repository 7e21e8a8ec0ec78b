import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../settings/settingsStore'
import { useTestKit } from '../testing/testKit'
import { pullOnce } from './pullPass'
import { pushOnce } from './pushPass'
import { openEvents, SyncAuthError } from './syncClient'
import {
  followServerAddress,
  FULL_SCAN_INTERVAL_MS,
  POLL_INTERVAL_MS,
  PUSH_IDLE_MS,
  requestPushFlush,
  startSync,
  stopSync,
  syncNow,
  syncQueueIdle,
} from './syncEngine'
import { exportKeys } from './syncKeys'
import { getSyncStateAll, upsertSyncState } from './syncState'
import { getSyncStatus, resetSyncStatusForTests } from './syncStatus'

// The passes and the stream are stood in for: these tests are about when the engine calls them.
vi.mock('./pushPass', () => ({ pushOnce: vi.fn(async () => undefined) }))
vi.mock('./pullPass', () => ({ pullOnce: vi.fn(async () => [] as string[]) }))
vi.mock('./syncClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./syncClient')>()),
  openEvents: vi.fn(),
}))

const push = vi.mocked(pushOnce)
const pull = vi.mocked(pullOnce)
const events = vi.mocked(openEvents)
const kit = useTestKit()

const STORED_KEYS = exportKeys({ accountId: '1'.repeat(64), authKey: '2'.repeat(64), encKeyRaw: new Uint8Array(32), pathKeyRaw: new Uint8Array(32) })

/// A stream that stays open until the test ends it, or its signal aborts.
function openStream(): { end: () => void; fail: (error: unknown) => void } {
  const control = { end: () => undefined, fail: (_: unknown) => undefined } as { end: () => void; fail: (error: unknown) => void }
  events.mockImplementationOnce(
    (_, __, signal) =>
      new Promise<void>((resolve, reject) => {
        control.end = resolve
        control.fail = reject
        signal.addEventListener('abort', () => reject(new DOMException('Request cancelled', 'AbortError')))
      }),
  )
  return control
}

/// The push passes since the last call, as their path lists ("full" for a full pass).
function pushes(): string[] {
  const calls = push.mock.calls.map((call) => (call[1] === undefined ? 'full' : JSON.stringify(call[1])))
  push.mockClear()
  return calls
}

async function advance(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms)
  await syncQueueIdle()
}

async function emitVault(rels: string[]): Promise<void> {
  kit.bridge.emitFromShell('vault-changed', rels)
  await vi.advanceTimersByTimeAsync(0)
}

beforeEach(async () => {
  resetSyncStatusForTests()
  push.mockReset().mockResolvedValue(undefined)
  pull.mockReset().mockResolvedValue([])
  events.mockReset().mockImplementation(() => new Promise<void>(() => undefined))
  await updateAppSettings({ sync_enabled: '1', sync_server_url: 'http://127.0.0.1:9', sync_keys: STORED_KEYS })
  vi.useFakeTimers()
})
afterEach(async () => {
  await stopSync()
  vi.useRealTimers()
})

describe('sync schedule', () => {
  it('starts with one pull and one full push', async () => {
    await startSync()
    await advance(0)
    expect([pull.mock.calls.length, pushes()]).toEqual([1, ['full']])
    expect(getSyncStatus()).toMatchObject({ enabled: true, channel: 'sse' })
  })

  it('pushes typing once, 30 s after the last change', async () => {
    await startSync()
    await advance(0)
    pushes()
    for (let n = 0; n < 5; n++) {
      await emitVault(['notes/a.md'])
      await advance(800)
    }
    await advance(PUSH_IDLE_MS - 801)
    expect(pushes()).toEqual([])
    await advance(1)
    expect(pushes()).toEqual(['["notes/a.md"]'])
  })

  it('pushes at once on a flush, then 1 s after each change for 5 s', async () => {
    await startSync()
    await advance(0)
    pushes()
    await emitVault(['notes/a.md'])
    requestPushFlush()
    await advance(0)
    expect(pushes()).toEqual(['["notes/a.md"]'])
    await emitVault(['notes/b.md'])
    await advance(500)
    await emitVault(['notes/c.md'])
    await advance(999)
    expect(pushes()).toEqual([])
    await advance(1)
    expect(pushes()).toEqual(['["notes/b.md","notes/c.md"]'])
    await advance(5000)
    await emitVault(['notes/d.md'])
    await advance(1000)
    expect(pushes()).toEqual([])
  })

  it('pushes only the settings 1 s after a synced setting changed', async () => {
    await startSync()
    await advance(0)
    pushes()
    await updateAppSettings({ organize_presets: '["새"]' })
    await advance(999)
    expect(pushes()).toEqual([])
    await advance(1)
    expect(pushes()).toEqual(['[]'])
  })

  it('polls only while the stream is down, and backs off 1, 2, 4 s between failed connections', async () => {
    const stream = openStream()
    await startSync()
    await advance(POLL_INTERVAL_MS)
    expect(pull.mock.calls.length).toBe(1)

    const opened = () => events.mock.calls.length
    events.mockImplementation(async () => Promise.reject(new Error('down')))
    stream.fail(new Error('network'))
    await advance(0)
    expect(getSyncStatus().channel).toBe('poll')
    const gaps: number[] = []
    let waited = 0
    while (gaps.length < 3 && waited < 20_000) {
      const count = opened()
      await advance(100)
      waited += 100
      if (opened() > count) gaps.push(waited)
    }
    expect(gaps.map((at, i) => at - (gaps[i - 1] ?? 0))).toEqual([1000, 2000, 4000])
    expect(getSyncStatus().channel).toBe('poll')
    // The first poll tick fell while the stream was open; the next one, at 120 s, pulls.
    await advance(2 * POLL_INTERVAL_MS - POLL_INTERVAL_MS - waited - 1)
    expect(pull.mock.calls.length).toBe(1)
    await advance(1)
    expect(pull.mock.calls.length).toBe(2)
  })

  it('waits at least 1 s before reopening a stream that closed cleanly at once', async () => {
    events.mockImplementation(async () => undefined)
    await startSync()
    await advance(0)
    const first = events.mock.calls.length
    await advance(999)
    expect(events.mock.calls.length).toBe(first)
    await advance(1)
    expect(events.mock.calls.length).toBe(first + 1)
  })

  it('pulls when the stream announces a newer change than the cursor', async () => {
    let announce: (seq: number) => void = () => undefined
    events.mockImplementationOnce((_, onSeq) => {
      announce = onSeq
      return new Promise<void>(() => undefined)
    })
    await startSync()
    await advance(0)
    pull.mockClear()
    announce(0)
    await advance(0)
    expect(pull.mock.calls.length).toBe(0)
    announce(7)
    await advance(0)
    expect(pull.mock.calls.length).toBe(1)
  })

  it('pushes everything every 5 minutes and on sync now', async () => {
    await startSync()
    await advance(0)
    pushes()
    await advance(FULL_SCAN_INTERVAL_MS)
    expect(pushes()).toEqual(['full'])
    pull.mockClear()
    syncNow()
    await advance(0)
    expect([pull.mock.calls.length, pushes()]).toEqual([1, ['full']])
  })

  it('pushes the paths a pull gave back', async () => {
    pull.mockResolvedValueOnce(['notes/mine.md'])
    await startSync()
    await advance(0)
    expect(pushes()).toEqual(['["notes/mine.md"]', 'full'])
  })

  it('stops on a wrong key without waiting on itself, and keeps the message', async () => {
    pull.mockRejectedValueOnce(new SyncAuthError())
    await startSync()
    await advance(0)
    await advance(0)
    expect(getSyncStatus()).toMatchObject({ enabled: false, channel: 'offline', error: '아이디는 있으나 패스키가 일치하지 않습니다' })
    pull.mockClear()
    await advance(POLL_INTERVAL_MS * 2)
    expect(pull.mock.calls.length).toBe(0)
  })

  it('goes offline on another failure and recovers at the next pass', async () => {
    pull.mockRejectedValueOnce(new Error('sync changes HTTP 500'))
    await startSync()
    await advance(0)
    expect(getSyncStatus()).toMatchObject({ enabled: true, channel: 'offline', error: 'sync changes HTTP 500' })
  })

  // While the server does not answer, changed paths wait; the first sign that it answers again sends
  // them, without the 30 s idle time or the 5-minute full scan.
  it.each([
    {
      down: 'a push of waiting paths failed',
      back: 'the event stream opens again',
      async breakDown() {
        push.mockRejectedValueOnce(new Error('sync put HTTP 503'))
        await emitVault(['notes/a.md'])
        await advance(PUSH_IDLE_MS)
        expect(pushes()).toEqual(['["notes/a.md"]'])
      },
      async comeBack(stream: { opened: () => void }) {
        stream.opened()
        await advance(0)
      },
    },
    {
      down: 'a pull failed, and a path changed later',
      back: 'the next poll pulls',
      async breakDown() {
        pull.mockRejectedValueOnce(new Error('sync changes HTTP 502'))
        push.mockRejectedValueOnce(new Error('sync put HTTP 502'))
        syncNow()
        await advance(0)
        expect(pushes()).toEqual(['full'])
        await advance(POLL_INTERVAL_MS - PUSH_IDLE_MS / 2)
        await emitVault(['notes/a.md'])
      },
      async comeBack() {
        await advance(PUSH_IDLE_MS / 2)
      },
    },
  ])('when $down, pushes the waiting paths as soon as $back', async ({ breakDown, comeBack }) => {
    const stream = { opened: () => undefined as void }
    events.mockImplementationOnce((_, __, ___, onOpen) => {
      if (onOpen) stream.opened = onOpen
      return new Promise<void>(() => undefined)
    })
    await startSync()
    await advance(0)
    pushes()
    await breakDown()
    expect(getSyncStatus().channel).toBe('offline')
    await comeBack(stream)
    expect(pushes()).toEqual(['["notes/a.md"]'])
    await advance(PUSH_IDLE_MS)
    expect(pushes()).toEqual([])
  })

  it.each([
    ['keys that do not import', { sync_keys: '' }],
    ['sync switched off', { sync_enabled: '0' }],
    ['no server address', { sync_server_url: ' ' }],
  ])('stays off with %s', async (_, settings) => {
    vi.useRealTimers()
    await updateAppSettings(settings)
    vi.useFakeTimers()
    await startSync()
    await advance(POLL_INTERVAL_MS)
    expect([pull.mock.calls.length, push.mock.calls.length, getSyncStatus().enabled, getSyncStatus().channel]).toEqual([0, 0, false, 'offline'])
  })

  it('moves a running sync to a changed server address, its agreements starting from nothing', async () => {
    await startSync()
    await advance(0)
    pushes()
    pull.mockClear()
    await upsertSyncState('notes/a.md', 'f'.repeat(64), 'hash', 1, false)
    vi.useRealTimers()
    await followServerAddress('http://127.0.0.1:9')
    expect(pull.mock.calls.length).toBe(0)
    await followServerAddress('http://127.0.0.1:10')
    vi.useFakeTimers()
    await advance(0)
    expect((await getAppSettings()).sync_server_url).toBe('http://127.0.0.1:10')
    expect([pull.mock.calls.map(([ctx]) => ctx.connection.baseUrl), pushes()]).toEqual([['http://127.0.0.1:10'], ['full']])
    expect((await getSyncStateAll()).size).toBe(0)
  })

  it('does nothing once stopped, even with a pass already scheduled', async () => {
    await startSync()
    await advance(0)
    pushes()
    await emitVault(['notes/a.md'])
    await stopSync()
    await advance(PUSH_IDLE_MS + FULL_SCAN_INTERVAL_MS)
    expect([pushes(), getSyncStatus().enabled]).toEqual([[], false])
  })
})
