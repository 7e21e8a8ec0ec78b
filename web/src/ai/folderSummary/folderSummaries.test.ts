import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { getDb } from '../../data/db'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import type { FakeBridge } from '../../host/testing/fakeBridge'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { parseFolderSummary } from './folderProfile'
import { FOLDER_SYSTEM } from './folderPrompt'
import {
  FOLDER_SUMMARY_DEBOUNCE_MS, getFolderSummaryInfo, queueFolderSummary, queueFolderSummaryIfStale, regenerateFolderSummary,
  resetFolderSummariesForTests, resumePendingFolderSummaries,
} from './folderSummaries'

vi.mock('../../data/runtime', async (original) => ({ ...(await original<typeof import('../../data/runtime')>()), IS_SHELL: true }))

const kit = useTestKit()
let fake: FakeLlmServer
// While set, answers of the LLM wait for it, so a test can act during a generation.
let holdAnswers: Promise<void> | null = null
let heldRequests = 0

const PROFILE = {
  purpose: '배포 절차 기록',
  category: '업무',
  data_types: ['메모'],
  topics: ['배포'],
  placement_hints: ['배포 후 점검 결과'],
  summary: ['배포 기록을 모은다.', '점검 결과가 있다.', '절차를 정리한다.'],
}
const FOLDER = 1
const SUMMARY_FILE = '.lumoranote/summaries/aaaaaaaaaaaaaaa1.json'

function gatedHttp(bridge: FakeBridge): FakeBridge {
  return {
    ...bridge,
    handle: (cmd, handler) =>
      bridge.handle(cmd, cmd === 'plugin:http|fetch_send' ? async (payload, call) => {
        if (holdAnswers) heldRequests++
        await holdAnswers
        return handler(payload, call)
      } : handler),
  }
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], shouldAdvanceTime: true })
  holdAnswers = null
  heldRequests = 0
  fake = await startFakeLlmServer()
  fake.script({ systemPrefix: FOLDER_SYSTEM.slice(0, 20) }, { content: '```json\n' + JSON.stringify(PROFILE) + '\n```' })
  installFakeHttp(gatedHttp(kit.bridge))
  await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-test', ai_util_model: 'fake/small' })
  kit.sql.database().exec(`
    INSERT INTO projects (id, uid, name, system) VALUES (1, 'aaaaaaaaaaaaaaa1', '배포', 0), (2, '0000000000000001', '받은 편지함', 1);
    INSERT INTO project_items (id, project_id, uid, kind, title, content) VALUES (1, 1, 'bbbbbbbbbbbbbbb1', 'memo', '3월 배포', '서버 배포 완료');`)
})
afterEach(async () => {
  resetFolderSummariesForTests()
  vi.useRealTimers()
  await fake.close()
})

const generations = () => fake.chats.filter((chat) => chat.body.messages[0].content === FOLDER_SYSTEM).length
const job = async () => (await (await getDb()).select<{ state: string; generation: number }>('SELECT state, generation FROM folder_summary_jobs WHERE project_id = ?', [FOLDER]))[0]
const waitFor = (check: () => unknown | Promise<unknown>) => vi.waitFor(check, { timeout: WAIT_LIMIT_MS })
const edit = async (content: string) => {
  kit.sql.database().prepare('UPDATE project_items SET content = ? WHERE id = 1').run(content)
  await queueFolderSummary(FOLDER)
}

describe('scheduled folder summaries', () => {
  it('generates once, a minute after the last of ten edits within a minute', async () => {
    for (let n = 0; n < 10; n++) {
      await edit(`서버 배포 완료 ${n}`)
      vi.advanceTimersByTime(5_000)
    }
    vi.advanceTimersByTime(FOLDER_SUMMARY_DEBOUNCE_MS - 5_000 - 100)
    expect(generations()).toBe(0)
    vi.advanceTimersByTime(200)
    await waitFor(async () => expect(await job()).toMatchObject({ state: 'ready', generation: 10 }))
    expect(generations()).toBe(1)
    const file = parseFolderSummary(kit.vault.readText(SUMMARY_FILE))
    expect(file).toMatchObject({ v: 2, project: 'aaaaaaaaaaaaaaa1', name: '배포', path: '배포', profile: PROFILE })
    expect(fake.chats[0].body).toMatchObject({ max_tokens: 1200 })
    expect(fake.chats[0].body.messages[1].content).toContain('- [메모] 3월 배포: 서버 배포 완료 9')
  })

  it('throws away a generation the folder changed during, and runs again a minute later', async () => {
    let release = () => {}
    holdAnswers = new Promise((resolve) => (release = resolve))
    await edit('첫 내용')
    vi.advanceTimersByTime(FOLDER_SUMMARY_DEBOUNCE_MS)
    await waitFor(() => expect(heldRequests).toBe(1))
    await edit('생성 중에 바뀐 내용')
    release()
    await waitFor(() => expect(generations()).toBe(1))
    await waitFor(async () => expect(await job()).toMatchObject({ state: 'pending', generation: 2 }))
    expect(kit.vault.readText(SUMMARY_FILE)).toBeNull()

    vi.advanceTimersByTime(FOLDER_SUMMARY_DEBOUNCE_MS)
    await waitFor(async () => expect(await job()).toMatchObject({ state: 'ready' }))
    expect(generations()).toBe(2)
    expect((await getFolderSummaryInfo(FOLDER))?.stale).toBe(false)
  })

  it('re-runs a job left generating at start-up, at once, and skips unchanged inputs afterwards', async () => {
    kit.sql.database().exec("INSERT INTO folder_summary_jobs (project_id, state, requested_at_ms, generation) VALUES (1, 'generating', 1, 3)")
    await resumePendingFolderSummaries()
    vi.advanceTimersByTime(0)
    await waitFor(async () => expect(await job()).toMatchObject({ state: 'ready', generation: 3 }))
    expect(generations()).toBe(1)

    expect(await queueFolderSummaryIfStale(FOLDER)).toBe(false)
    await queueFolderSummary(FOLDER)
    vi.advanceTimersByTime(FOLDER_SUMMARY_DEBOUNCE_MS)
    await waitFor(async () => expect(await job()).toMatchObject({ state: 'ready', generation: 4 }))
    expect(generations()).toBe(1)
  })

  it('never queues the system folder', async () => {
    await queueFolderSummary(2)
    expect((await (await getDb()).select('SELECT * FROM folder_summary_jobs'))).toEqual([])
  })
})

describe('regenerateFolderSummary', () => {
  it('reports a summary file that could not be written as failed and keeps the job pending', async () => {
    kit.bridge.handle('vault_write', (payload, call) => {
      if (String((payload as { rel: string }).rel).startsWith('.lumoranote/summaries/')) throw 'No space left on device'
      return kit.vault.invoke('vault_write', payload, call.headers)
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    expect(await regenerateFolderSummary(FOLDER)).toEqual({ selected: FOLDER, attempted: 1, updated: 0, failed: 1 })
    warn.mockRestore()
    expect(await job()).toMatchObject({ state: 'pending' })
    expect(await getFolderSummaryInfo(FOLDER)).toMatchObject({ pending: true, stale: true, summary: null })
  })

  it('regenerates cached inputs on demand and refuses without AI', async () => {
    expect(await regenerateFolderSummary(FOLDER)).toEqual({ selected: FOLDER, attempted: 1, updated: 1, failed: 0 })
    expect(await regenerateFolderSummary(FOLDER)).toMatchObject({ updated: 1 })
    expect(generations()).toBe(2)
    expect(await getFolderSummaryInfo(FOLDER)).toMatchObject({ name: '배포', path: '배포', stale: false, pending: false, aiConfigured: true })
    await updateAppSettings({ ai_util_api_url: '', ai_util_model: '', ai_chat_api_url: '', ai_chat_model: '' })
    await expect(regenerateFolderSummary(FOLDER)).rejects.toThrow('AI 설정이 필요합니다')
  })
})
