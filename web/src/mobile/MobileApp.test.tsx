// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { answerLogin, makeJwt, QORS_LOGIN_HOST, startFakeCompanyLogin } from '@fakes/fakeCompany'
import { api } from '../data/api'
import { getAppSettings, updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { installFakeHttp } from '../host/testing/fakeHttp'
import { persistQorLogin, reloginWithSaved } from '../integrations/company/qorAccount'
import { fillLogin, loginButton } from '../ui/company/testing/loginFormFixture'
import { resetHolidaysForTests } from '../integrations/holidays'
import { MobileApp } from './MobileApp'
import { LAUNCH_TAB_EVENT } from './useLaunchTab'

vi.setConfig({ testTimeout: 30_000 })
vi.mock('./splashAnimation', () => ({
  playTessunAnimation: () => ({ isLoaded: true, destroy() {}, addEventListener() {} }),
}))

const kit = useTestKit()
beforeEach(() => {
  resetHolidaysForTests()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  history.replaceState(null, '')
})
afterEach(() => {
  cleanup()
  delete window.lnWidgets
  vi.restoreAllMocks()
})

const tabBar = () => document.querySelector('.mobile-tabbar')
const title = () => document.querySelector('.mobile-stack-layer h1')?.textContent
const tab = (label: string) => screen.getByRole('button', { name: label })

async function openFolderScreen(name: string) {
  fireEvent.click(tab('폴더'))
  fireEvent.click(await screen.findByRole('button', { name }))
  await waitFor(() => expect(title()).toBe(name))
}

describe('phone frame', () => {
  it('pushes a screen over the tab root with a history entry and takes it off on history back', async () => {
    await api.createProject({ name: '여행' })
    render(<MobileApp />)
    expect(title()).toBe('오르반 노트')
    await openFolderScreen('여행')
    expect(tabBar()).toBeNull()
    expect(history.state).toEqual({ lnDepth: 1 })
    fireEvent.click(screen.getByRole('button', { name: '뒤로' }))
    await waitFor(() => expect(title()).toBe('폴더'))
    expect(tabBar()).not.toBeNull()
    // The system back on the root leaves the stack as it is.
    await act(async () => {
      window.dispatchEvent(new PopStateEvent('popstate'))
    })
    expect(title()).toBe('폴더')
    expect(document.querySelectorAll('.mobile-stack-layer')).toHaveLength(1)
  })

  it('marks the tab of the shown root and replaces the root on a tab change', async () => {
    render(<MobileApp />)
    fireEvent.click(tab('채팅'))
    expect(title()).toBe('AI 채팅')
    expect(document.querySelector('.mobile-tab.active')?.textContent).toBe('채팅')
    expect(document.querySelector('textarea.task-chat-input')).not.toBeNull()
    expect(document.querySelector('.task-chat-fab')).toBeNull()
  })

  it('opens the launch tab the widget asked for, going back to the root first and focusing its field', async () => {
    await api.createProject({ name: '여행' })
    render(<MobileApp />)
    await openFolderScreen('여행')
    const go = vi.spyOn(history, 'go').mockImplementation(() => undefined)
    await act(async () => {
      window.dispatchEvent(new CustomEvent(LAUNCH_TAB_EVENT, { detail: 'unknown' }))
    })
    expect(title()).toBe('여행')
    await act(async () => {
      window.dispatchEvent(new CustomEvent(LAUNCH_TAB_EVENT, { detail: 'chat' }))
    })
    expect(go).toHaveBeenCalledWith(-1)
    expect(title()).toBe('AI 채팅')
    expect(tabBar()).not.toBeNull()
    await waitFor(() => expect(document.activeElement).toBe(document.querySelector('textarea.task-chat-input')))
  })

  it('takes the launch tab from the shell bridge once at start', async () => {
    const takeLaunchTab = vi.fn().mockReturnValueOnce('chat').mockReturnValue('')
    const showKeyboard = vi.fn()
    window.lnWidgets = { takeLaunchTab, showKeyboard }
    render(<MobileApp />)
    expect(title()).toBe('AI 채팅')
    await waitFor(() => expect(showKeyboard).toHaveBeenCalled())
  })

  it('shows a failed folder load in the banner and clears it after 4 s', async () => {
    vi.spyOn(api, 'getProjects').mockRejectedValue(new Error('디스크 오류'))
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    try {
      render(<MobileApp />)
      await act(async () => {
        await vi.advanceTimersByTimeAsync(0)
      })
      expect(document.querySelector('.mobile-error')?.textContent).toBe('디스크 오류')
      await act(async () => {
        await vi.advanceTimersByTimeAsync(4000)
      })
      expect(document.querySelector('.mobile-error')).toBeNull()
    } finally {
      vi.useRealTimers()
    }
  })

  it('opens the search tab for the widget with its field focused, and a hit as a note above it', async () => {
    const folder = await api.createProject({ name: '여행' })
    await api.createProjectItem(folder.id, { kind: 'memo', title: '부산 여행 계획', content: '5월' })
    render(<MobileApp />)
    await act(async () => {
      window.dispatchEvent(new CustomEvent(LAUNCH_TAB_EVENT, { detail: 'search' }))
    })
    expect(title()).toBe('검색')
    const field = () => document.querySelector<HTMLInputElement>('.mobile-search input')
    await waitFor(() => expect(document.activeElement).toBe(field()))
    fireEvent.change(field()!, { target: { value: '부산' } })
    fireEvent.click(await screen.findByText('여행 계획', { exact: false }))
    await waitFor(() => expect(title()).toBe('메모'))
    expect(tabBar()).toBeNull()
  })

  it('shows the restored company login on the 마이 tab and signs out once confirmed', async () => {
    await updateAppSettings({ qor_company_id: 'lumora', qor_login_id: 'kim', qor_auth_token: makeJwt({ exp: 4_000_000_000 }), ai_builtin_active: '1' })
    vi.spyOn(window, 'confirm').mockReturnValue(true)
    render(<MobileApp />)
    fireEvent.click(tab('마이'))
    fireEvent.click(await screen.findByRole('button', { name: '로그아웃' }))
    expect(await screen.findByText('Lumora 로그인')).toBeTruthy()
    await waitFor(async () => expect((await getAppSettings()).qor_auth_token).toBe(''))
    const settings = await getAppSettings()
    expect([settings.qor_login_id, settings.ai_builtin_active]).toEqual(['', ''])
  })

  it('keeps a sign-in and logout made while the start-up restore still renews the login', async () => {
    const login = await startFakeCompanyLogin()
    login.accounts.set('lumora/kim', 'pw 1')
    // The restore's renewal waits for the test; the sign-in on the login screen is answered at once.
    let release = () => {}
    const held = new Promise<void>((resolve) => (release = resolve))
    login.server.on('POST', '/api/v1/login/idCheck', (request, response) =>
      login.logins().length === 1 ? void held.then(() => answerLogin(login, request, response)) : answerLogin(login, request, response),
    )
    installFakeHttp(kit.bridge, { [`https://${QORS_LOGIN_HOST}`]: login.server.origin })
    try {
      await persistQorLogin('lumora', 'kim', makeJwt({ sub: 'kim', exp: 1_000 }), 'pw 1')
      vi.spyOn(window, 'confirm').mockReturnValue(true)
      render(<MobileApp />)
      fireEvent.click(tab('마이'))
      await waitFor(() => expect(login.logins()).toHaveLength(1))
      fireEvent.click(screen.getByText('Lumora 로그인'))
      fillLogin('lumora', 'kim', 'pw 1')
      fireEvent.click(loginButton())
      fireEvent.click(await screen.findByRole('button', { name: '로그아웃' }))
      await waitFor(async () => expect((await getAppSettings()).qor_login_id).toBe(''))
      release()
      // Joins the renewal still running, so it has ended once this returns.
      await act(async () => void (await reloginWithSaved()))
      await act(async () => {
        for (let round = 0; round < 20; round++) await Promise.resolve()
      })
      expect(screen.getByText('Lumora 로그인')).toBeTruthy()
      expect(screen.queryByRole('button', { name: '로그아웃' })).toBeNull()
      expect((await getAppSettings()).qor_auth_token).toBe('')
    } finally {
      await login.server.close()
    }
  })

  it('opens a settings section and the company login from the 마이 tab, each with a way back', async () => {
    render(<MobileApp />)
    fireEvent.click(tab('마이'))
    fireEvent.click(screen.getByRole('button', { name: '서식 · 테마' }))
    expect(title()).toBe('서식 · 테마')
    fireEvent.click(screen.getByRole('button', { name: '뒤로' }))
    await waitFor(() => expect(title()).toBe('마이'))
    fireEvent.click(screen.getByText('Lumora 로그인'))
    expect(title()).toBe('Lumora 로그인')
    expect(tabBar()).toBeNull()
  })
})
