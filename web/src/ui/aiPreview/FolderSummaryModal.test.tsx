// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { FOLDER_SYSTEM } from '../../ai/folderSummary/folderPrompt'
import { queueFolderSummary, resetFolderSummariesForTests } from '../../ai/folderSummary/folderSummaries'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { FolderSummaryModal } from './FolderSummaryModal'

vi.mock('../../data/runtime', async (original) => ({ ...(await original<typeof import('../../data/runtime')>()), IS_SHELL: true }))

const kit = useTestKit()
let fake: FakeLlmServer
const PROFILE = {
  purpose: '배포 절차 기록',
  category: '업무 기록',
  data_types: ['메모'],
  topics: [],
  placement_hints: ['배포 후 점검 결과'],
  summary: ['배포 기록을 모은다.', '점검 결과가 있다.', '절차를 정리한다.'],
}

beforeEach(async () => {
  fake = await startFakeLlmServer()
  fake.script({ systemPrefix: FOLDER_SYSTEM.slice(0, 20) }, { content: JSON.stringify(PROFILE) })
  installFakeHttp(kit.bridge)
  await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-test', ai_util_model: 'fake/small' })
  kit.sql.database().exec(`
    INSERT INTO projects (id, uid, name) VALUES (1, 'aaaaaaaaaaaaaaa1', '배포');
    INSERT INTO project_items (id, project_id, uid, kind, title, content) VALUES (1, 1, 'bbbbbbbbbbbbbbb1', 'memo', '3월 배포', '서버 배포 완료');`)
})
afterEach(async () => {
  cleanup()
  vi.restoreAllMocks()
  resetFolderSummariesForTests()
  vi.useRealTimers()
  await fake.close()
})

const find = (text: string | RegExp) => screen.findByText(text, undefined, { timeout: WAIT_LIMIT_MS })

describe('FolderSummaryModal', () => {
  it('saves pending edits, regenerates, and shows the new profile with the notice', async () => {
    const commit = vi.fn(async () => undefined)
    render(<FolderSummaryModal projectId={1} onClose={() => undefined} commitPendingEdits={commit} />)
    await find('아직 생성된 폴더 정보가 없습니다.')
    expect(document.activeElement?.className).toBe('task-modal-close')
    fireEvent.click(screen.getByRole('button', { name: /현재 폴더 즉시 재생성/ }))
    await find('현재 폴더 정보를 갱신했습니다')
    expect(commit).toHaveBeenCalledOnce()
    expect(screen.getByText('업무 기록')).toBeTruthy()
    expect(screen.queryByText('주요 주제')).toBeNull()
    expect(screen.getByText('배포 후 점검 결과')).toBeTruthy()
  })

  it('reports a summary file that could not be written instead of claiming success', async () => {
    kit.bridge.handle('vault_write', () => {
      throw 'No space left on device'
    })
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    render(<FolderSummaryModal projectId={1} onClose={() => undefined} commitPendingEdits={async () => undefined} />)
    await find('아직 생성된 폴더 정보가 없습니다.')
    fireEvent.click(screen.getByRole('button', { name: /현재 폴더 즉시 재생성/ }))
    await find('폴더 정보 재생성에 실패했습니다')
    expect(screen.queryByText('현재 폴더 정보를 갱신했습니다')).toBeNull()
    expect(screen.getByText(/변경 내용을 반영할 요약이 예약되었거나 생성 중입니다/)).toBeTruthy()
  })

  it('follows a scheduled generation while open', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], shouldAdvanceTime: true })
    render(<FolderSummaryModal projectId={1} onClose={() => undefined} commitPendingEdits={async () => undefined} />)
    await find('아직 생성된 폴더 정보가 없습니다.')
    await queueFolderSummary(1)
    await find(/변경 내용을 반영할 요약이/)
    vi.advanceTimersByTime(60_000)
    await find('업무 기록')
  })

  it('says so for a folder that does not exist', async () => {
    render(<FolderSummaryModal projectId={99} onClose={() => undefined} commitPendingEdits={async () => undefined} />)
    await find('폴더 정보를 찾을 수 없습니다.')
  })
})
