import { describe, expect, it } from 'vitest'
import { createShareSyncQueue, type ShareSyncDeps } from './shareQueue'

/// A clock whose timers run only when the test moves time on.
function manualClock() {
  let now = 0
  let nextId = 1
  const timers = new Map<number, { at: number; run: () => void }>()
  return {
    now: () => now,
    setTimer: (run: () => void, ms: number) => {
      const id = nextId++
      timers.set(id, { at: now + Math.max(0, ms), run })
      return id
    },
    clearTimer: (id: unknown) => void timers.delete(id as number),
    /// Moves time on, running each due timer at its time and letting its upload settle.
    async advance(ms: number) {
      const end = now + ms
      await settle()
      for (;;) {
        const due = [...timers.entries()].filter(([, timer]) => timer.at <= end).sort((a, b) => a[1].at - b[1].at)[0]
        if (!due) break
        timers.delete(due[0])
        now = due[1].at
        due[1].run()
        await settle()
      }
      now = end
      await settle()
    },
  }
}

async function settle() {
  for (let i = 0; i < 10; i++) await Promise.resolve()
}

interface Upload {
  at: number
  uid: string
  title: string
  content: string
}

function makeQueue(options: { shared?: Set<string>; failWith?: () => Error | null } = {}) {
  const clock = manualClock()
  const shared = options.shared ?? new Set(['n1', 'n2'])
  const uploads: Upload[] = []
  const statuses: string[] = []
  const deps: ShareSyncDeps = {
    getRecipients: (uid) => (shared.has(uid) ? ['lee'] : null),
    upload: async (uid, title, content) => {
      uploads.push({ at: clock.now(), uid, title, content })
      const failure = options.failWith?.()
      if (failure) throw failure
    },
    onStatus: (uid, status, message) => void statuses.push(`${uid}:${status}${message ? `:${message}` : ''}`),
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
    now: clock.now,
  }
  return { queue: createShareSyncQueue(deps), clock, uploads, statuses }
}

function statusError(name: string, message: string, status?: number): Error {
  return Object.assign(new Error(message), { name, status })
}

describe('the share queue', () => {
  it('uploads ten quick edits once, 4.2 s after the last', async () => {
    const { queue, clock, uploads } = makeQueue()
    for (let i = 1; i <= 10; i++) {
      queue.noteChanged('n1', ' Plan ', `v${i}`)
      await clock.advance(400)
    }
    // The last edit came at 3.6 s.
    await clock.advance(3799)
    expect(uploads).toEqual([])
    await clock.advance(1)
    expect(uploads).toEqual([{ at: 7800, uid: 'n1', title: 'Plan', content: 'v10' }])
  })

  it('waits 30 s after an upload before the next one of the same note, but not for another note', async () => {
    const { queue, clock, uploads } = makeQueue()
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    await clock.advance(10_000)
    queue.noteChanged('n1', 'a', 'v2')
    queue.noteChanged('n2', 'b', 'w1')
    await clock.advance(60_000)
    expect(uploads.map((upload) => [upload.uid, upload.at])).toEqual([
      ['n1', 4200],
      ['n2', 18_400],
      ['n1', 34_200],
    ])
  })

  it('holds the 41st upload of ten minutes until the oldest leaves the window', async () => {
    const shared = new Set(Array.from({ length: 41 }, (_, i) => `n${i}`))
    const { queue, clock, uploads } = makeQueue({ shared })
    for (let i = 0; i < 40; i++) queue.seedPushed(`n${i}`, 'old', 'old')
    await clock.advance(1000)
    queue.noteChanged('n40', 'new', 'new')
    await clock.advance(598_000)
    expect(uploads).toEqual([])
    await clock.advance(1000)
    expect(uploads.map((upload) => upload.at)).toEqual([600_000])
  })

  it('drops the pending upload when an edit restores the uploaded text', async () => {
    const { queue, clock, uploads } = makeQueue()
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    queue.noteChanged('n1', 'a', 'v2')
    queue.noteChanged('n1', ' a', 'v1')
    expect(queue.pendingCount()).toBe(0)
    await clock.advance(120_000)
    expect(uploads).toHaveLength(1)
  })

  it('retries after 60 s on 429, and leaves other failures for the next change', async () => {
    let failure: Error | null = statusError('ShareRequestError', 'too many', 429)
    const { queue, clock, uploads, statuses } = makeQueue({ failWith: () => failure })
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    failure = statusError('ShareRequestError', 'broken', 500)
    await clock.advance(59_999)
    expect(uploads).toHaveLength(1)
    await clock.advance(1)
    expect(uploads.map((upload) => upload.at)).toEqual([4200, 64_200])
    await clock.advance(600_000)
    expect(uploads).toHaveLength(2)
    expect(statuses).toEqual(['n1:syncing', 'n1:error:too many', 'n1:syncing', 'n1:error:broken'])
    failure = null
    queue.flush('n1')
    await settle()
    expect(uploads).toHaveLength(3)
    expect(statuses.at(-1)).toBe('n1:idle')
  })

  it('forgets everything on a login error: nothing is retried until the note changes again', async () => {
    let failure: Error | null = statusError('ShareAuthError', 'expired')
    const { queue, clock, uploads } = makeQueue({ failWith: () => failure })
    queue.noteChanged('n1', 'a', 'v1')
    queue.noteChanged('n2', 'b', 'w1')
    await clock.advance(4200)
    expect(queue.pendingCount()).toBe(0)
    queue.flush('n1')
    await clock.advance(600_000)
    expect(uploads).toHaveLength(1)
    failure = null
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    expect(uploads.map((upload) => upload.uid)).toEqual(['n1', 'n1'])
  })

  it('uploads a pending change at once when the editor closes, 5 s after the last upload', async () => {
    const { queue, clock, uploads } = makeQueue()
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    await clock.advance(5000)
    queue.noteChanged('n1', 'a', 'v2')
    queue.flush('n1')
    await settle()
    expect(uploads.map((upload) => [upload.content, upload.at])).toEqual([
      ['v1', 4200],
      ['v2', 9200],
    ])
  })

  it('uploads a change made during an upload after it, after the debounce', async () => {
    const clock = manualClock()
    const uploads: string[] = []
    let finish: () => void = () => undefined
    const queue = createShareSyncQueue({
      getRecipients: () => ['lee'],
      upload: (_uid, _title, content) => {
        uploads.push(`${content}@${clock.now()}`)
        return new Promise<void>((resolve) => (finish = resolve))
      },
      onStatus: () => undefined,
      ...clock,
    }, { minPushIntervalMs: 0 })
    queue.noteChanged('n1', 'a', 'v1')
    await clock.advance(4200)
    queue.noteChanged('n1', 'a', 'v2')
    await clock.advance(10_000)
    expect(uploads).toEqual(['v1@4200'])
    finish()
    await clock.advance(4200)
    expect(uploads).toEqual(['v1@4200', 'v2@18400'])
  })

  it('never uploads a note that is not shared, nor one the dialog has just sent', async () => {
    const { queue, clock, uploads } = makeQueue()
    for (let i = 0; i < 5; i++) queue.noteChanged('other', 'x', `v${i}`)
    queue.noteChanged('n1', 'a', 'v1')
    queue.seedPushed('n1', 'a', 'v1')
    await clock.advance(600_000)
    expect(uploads).toEqual([])
  })
})
