// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { WAIT_LIMIT_MS } from '../../../host/testing/waitLimit'
import { EXAMPLE_SSH_URL, ReportGitSection } from './ReportGitSection'
import { SETTING_SAVE_DELAY_MS } from './useDelayedSettingSave'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let commitCalls = 0
let failSettingsWrites = false

beforeEach(() => {
  commitCalls = 0
  failSettingsWrites = false
  kit.bridge.handle('git_report_commits', () => {
    commitCalls += 1
    return [{ hash: 'abc123', shortHash: 'abc', authorDate: '2026-03-14T10:05:00+09:00', authorEmail: 'me@x', subject: '로그인 수정', branches: ['main', 'dev'] }]
  })
  // Settings writes fail on demand; every other statement goes to the real database.
  kit.bridge.handle('plugin:sql|execute', (payload) => {
    const { query } = payload as { query: string }
    if (failSettingsWrites && query.includes('app_settings')) throw 'database is locked'
    return kit.sql.invoke('plugin:sql|execute', payload as Record<string, unknown>)
  })
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

const address = () => screen.getByLabelText('저장소 주소')
const emailInput = () => screen.getByLabelText('커밋 작성자 이메일')
const storedEmail = (value: string, what: string) =>
  vi.waitFor(async () => expect((await getAppSettings()).git_report_author_email, what).toBe(value), { timeout: WAIT_LIMIT_MS })
const stored = async () => {
  const settings = await getAppSettings()
  return [settings.git_report_repos, settings.git_report_author_email]
}

describe('ReportGitSection', () => {
  it('shows the setup text, refuses bad and repeated addresses, and reloads after adding and removing', async () => {
    await updateAppSettings({ git_report_author_email: 'me@x' })
    render(<ReportGitSection />)
    await screen.findByText('저장소 주소와 작성자 이메일을 등록하면 조회합니다.')

    fireEvent.change(address(), { target: { value: 'git@host:team/my app.git' } })
    fireEvent.click(screen.getByRole('button', { name: '추가' }))
    screen.getByText(`SSH 주소 형식이 아닙니다. 예: ${EXAMPLE_SSH_URL}`)
    fireEvent.change(address(), { target: { value: ' git@host:team/app.git ' } })
    expect(screen.queryByText(/SSH 주소 형식이 아닙니다/)).toBeNull()
    fireEvent.keyDown(address(), { key: 'Enter' })
    await screen.findByText('로그인 수정')
    expect(screen.getByText('main, dev')).toBeTruthy()
    expect(await stored()).toEqual(['["git@host:team/app.git"]', 'me@x'])

    fireEvent.change(address(), { target: { value: 'git@host:team/app.git' } })
    fireEvent.click(screen.getByRole('button', { name: '추가' }))
    screen.getByText('이미 등록된 주소입니다.')

    fireEvent.click(screen.getByRole('button', { name: '저장소 삭제' }))
    await screen.findByText('저장소 주소와 작성자 이메일을 등록하면 조회합니다.')
    expect(await stored()).toEqual(['[]', 'me@x'])
  })

  it('stores the e-mail 500 ms after the last keystroke, without reloading the commits', async () => {
    await updateAppSettings({ git_report_repos: '["git@host:team/app.git"]', git_report_author_email: 'me@x' })
    render(<ReportGitSection />)
    await screen.findByText('로그인 수정')
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.change(emailInput(), { target: { value: 'me@y' } })
    act(() => vi.advanceTimersByTime(SETTING_SAVE_DELAY_MS - 100))
    fireEvent.change(emailInput(), { target: { value: 'me@yz' } })
    act(() => vi.advanceTimersByTime(SETTING_SAVE_DELAY_MS - 100))
    expect((await stored())[1]).toBe('me@x')
    await act(async () => vi.advanceTimersByTime(100))
    vi.useRealTimers()
    await storedEmail('me@yz', 'the e-mail to be stored')
    expect(commitCalls).toBe(1)
  })

  it('stores a waiting e-mail when the tab closes', async () => {
    render(<ReportGitSection />)
    fireEvent.change(await screen.findByLabelText('커밋 작성자 이메일'), { target: { value: 'quick@x' } })
    cleanup()
    await storedEmail('quick@x', 'the waiting e-mail to be stored on close')
  })

  it('reports a failed write and stores the kept value with the next one', async () => {
    render(<ReportGitSection />)
    failSettingsWrites = true
    fireEvent.change(await screen.findByLabelText('커밋 작성자 이메일'), { target: { value: 'me@x' } })
    await screen.findByText('설정을 저장하지 못했습니다: database is locked', {}, { timeout: 5_000 })
    failSettingsWrites = false
    fireEvent.change(address(), { target: { value: 'git@host:team/app.git' } })
    fireEvent.click(screen.getByRole('button', { name: '추가' }))
    await screen.findByText('로그인 수정')
    expect(screen.queryByText(/설정을 저장하지 못했습니다/)).toBeNull()
    cleanup()
    await storedEmail('me@x', 'the kept e-mail to be stored again')
  })
})
