import fs from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from './api'
import { useTestKit } from './testing/testKit'
import { serializeFolderFile, serializeItemFile } from './vaultFiles'
import { pauseVaultFollowers } from './ports/vaultFollowers'
import { WAIT_LIMIT_MS } from '../host/testing/waitLimit'
import { connectVaultWatchControl, startVaultWatch, stopVaultWatch, vaultWatchIdle, WATCH_DEBOUNCE_MS, WATCH_MAX_WAIT_MS } from './vaultWatch'

const kit = useTestKit()
beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  await startVaultWatch()
})
afterEach(() => {
  stopVaultWatch()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

const FOLDER_UID = 'aaaaaaaaaaaaaaa1'
const dir = `notes/Work.${FOLDER_UID}`
const UPDATED = '2026-03-01T10:00:00.000+09:00'

function put(rel: string, content: string): void {
  const file = path.join(kit.vault.root, ...rel.split('/'))
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, content)
}
function putCard(index: number): string {
  const uid = `bbbbbbbbbbbbbbb${index}`
  const rel = `${dir}/c${index}.${uid}.md`
  put(rel, serializeItemFile({ id: uid, kind: 'memo', title: `c${index}`, completed: false, hidden: false, favorite: false,
    created: UPDATED, updated: UPDATED }, ''))
  return rel
}
const reads = () => kit.bridge.calls.filter((call) => call.cmd === 'vault_read_entries')
const titles = () => (kit.sql.database().prepare('SELECT title FROM project_items ORDER BY title').all() as { title: string }[]).map((r) => r.title)
const dataChanged = () =>
  kit.bridge.calls.filter((call) => call.cmd === 'plugin:event|emit' && (call.payload as { event: string }).event === 'data-changed')

async function shellReports(rels: string[]): Promise<void> {
  kit.bridge.emitFromShell('vault-changed', rels)
  // The fake bridge delivers on a zero timer.
  await pumpUntil(kit.bridge.settle())
}
async function advance(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms)
  await pumpUntil(vaultWatchIdle())
}
// Work may reach a zero timer only after real I/O, so due timers are fired until it is done.
async function pumpUntil(work: Promise<void>): Promise<void> {
  let done = false
  const finished = work.then(() => {
    done = true
  })
  while (!done) {
    await vi.advanceTimersByTimeAsync(0)
    await new Promise((resolve) => setImmediate(resolve))
  }
  await finished
}

describe('vault watch', () => {
  it('imports one event 300 ms later and announces it', async () => {
    put(`${dir}/_folder.md`, serializeFolderFile({ id: FOLDER_UID, title: 'Work', status: 'active', created: UPDATED, updated: UPDATED }))
    await shellReports([`${dir}/_folder.md`, putCard(1)])
    await advance(WATCH_DEBOUNCE_MS - 1)
    expect(reads()).toHaveLength(0)
    await advance(1)
    await vi.waitFor(() => expect(titles()).toEqual(['c1']), WAIT_LIMIT_MS)
    expect(dataChanged()).toHaveLength(1)
  })

  it('a steady stream is processed once, 1 s after it began', async () => {
    for (let index = 1; index <= 5; index++) {
      await shellReports([putCard(index)])
      await advance(index < 5 ? 200 : 0)
    }
    await advance(199)
    expect(reads()).toHaveLength(0)
    await advance(1)
    await vi.waitFor(() => expect(titles()).toEqual(['c1', 'c2', 'c3', 'c4', 'c5']), WAIT_LIMIT_MS)
  })

  it.each([
    { name: 'echoes of the page\'s own writes', rels: async () => {
      const project = await api.createProject({ name: 'Mine' })
      return [`notes/Mine.${project.uid}/_folder.md`]
    } },
    { name: 'image files', rels: async () => ['attachments/2026-03/cccccccccccccccc.webp', 'notes/x.png'] },
  ])('drops $name without reading anything', async ({ rels }) => {
    await shellReports(await rels())
    await advance(WATCH_MAX_WAIT_MS)
    expect(reads()).toHaveLength(0)
  })

  it('after stopVaultWatch, events are ignored and a pending batch is discarded', async () => {
    await shellReports([putCard(1)])
    stopVaultWatch()
    await shellReports([putCard(2)])
    await advance(WATCH_MAX_WAIT_MS)
    expect(reads()).toHaveLength(0)
    expect(titles()).toEqual([])
  })
  // Real timers here: the pause and resume go through real I/O between the watch's timers.
  it('a location change pauses the watch, and resuming after a failed change listens once again', async () => {
    vi.useRealTimers()
    const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))
    const report = async (rels: string[]) => {
      kit.bridge.emitFromShell('vault-changed', rels)
      await wait(0)
      await kit.bridge.settle()
    }
    // Longer than the watch's longest wait, then until its batch is done.
    const afterBatch = async () => {
      await wait(WATCH_MAX_WAIT_MS + WATCH_DEBOUNCE_MS)
      await vaultWatchIdle()
    }
    const disconnect = connectVaultWatchControl()
    try {
      const resume = await pauseVaultFollowers()
      await report([putCard(1)])
      await afterBatch()
      expect(reads()).toHaveLength(0)

      await resume()
      // A second start (the start-up chain's, say) must not leave a listener that stop cannot end.
      await startVaultWatch()
      await report([putCard(2)])
      await afterBatch()
      expect(titles()).toEqual(['c2'])

      stopVaultWatch()
      await report([putCard(3)])
      await afterBatch()
      expect(titles()).toEqual(['c2'])
    } finally {
      disconnect()
    }
  })
})
