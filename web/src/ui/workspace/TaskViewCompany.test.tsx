// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  ECHO_HOSTS,
  OFFICE_ADDRESS,
  OUTSIDE_ADDRESS,
  QORS_LOGIN_HOST,
  startFakeCompanyLogin,
  startFakeEcho,
  type FakeCompanyLogin,
  type FakeEcho,
} from '@fakes/fakeCompany'
import { startFakeServer, type FakeServer } from '@fakes/fakeServer'
import { getAppHost } from '../../ai/appHost'
import { getAppSettings } from '../../data/settings/settingsStore'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { refreshOfficeNetwork, resetOfficeNetworkForTests } from '../../integrations/company/officeNetwork'
import { API_BASE as HOLIDAY_API_BASE } from '../../integrations/holidays'
import { withWorkspaceTestKit } from '../testing/workspaceTestKit'
import { TaskView } from './TaskView'

vi.setConfig({ testTimeout: 30_000 })

const kit = withWorkspaceTestKit()
let login: FakeCompanyLogin
let echoes: FakeEcho[]
let holidays: FakeServer

async function startAt(address: string) {
  echoes = await Promise.all(ECHO_HOSTS.map(() => startFakeEcho({ answer: address })))
  installFakeHttp(kit().bridge, {
    [`https://${QORS_LOGIN_HOST}`]: login.server.origin,
    [new URL(HOLIDAY_API_BASE).origin]: holidays.origin,
    ...Object.fromEntries(ECHO_HOSTS.map((host, index) => [`https://${host}`, echoes[index].server.origin])),
  })
  // Checked before the workspace mounts: its first render keeps the page busy for longer than an echo
  // may take on a loaded machine.
  await refreshOfficeNetwork()
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
}

const accountArea = () => document.querySelector<HTMLElement>('.task-sidebar-account')

beforeEach(async () => {
  resetOfficeNetworkForTests()
  login = await startFakeCompanyLogin()
  login.accounts.set('lumora/kim', 'pw')
  holidays = await startFakeServer()
  holidays.on('GET', /.*/, { status: 200, headers: { 'Content-Type': 'application/json' }, body: '{"data":[]}' })
})
afterEach(async () => {
  await Promise.all([login.server.close(), holidays.close(), ...echoes.map((echo) => echo.server.close())])
})

describe('the company account in the workspace', () => {
  it('inside the office network signs in from the sidebar, opens the integration page and logs out', async () => {
    await startAt(OFFICE_ADDRESS)
    await waitFor(() => expect(accountArea()?.textContent).toContain('로그인을 하세요'), { timeout: WAIT_LIMIT_MS })
    await act(async () => fireEvent.click(within(accountArea()!).getByText('로그인')))
    const dialog = screen.getByRole('dialog', { name: 'Lumora Login (QORS)' })
    fireEvent.change(within(dialog).getByLabelText('회사아이디'), { target: { value: 'lumora' } })
    fireEvent.change(within(dialog).getByLabelText('아이디'), { target: { value: 'kim' } })
    fireEvent.change(within(dialog).getByLabelText('패스워드'), { target: { value: 'pw' } })
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: '로그인' })))
    await waitFor(() => expect(accountArea()?.textContent).toContain('kim'), { timeout: WAIT_LIMIT_MS })
    expect(screen.queryByRole('dialog')).toBeNull()
    await waitFor(async () => expect((await getAppSettings()).qor_saved_password).not.toBe(''), { timeout: WAIT_LIMIT_MS })

    await act(async () => fireEvent.click(accountArea()!))
    await screen.findByRole('heading', { name: '루모라 통합기능' }, { timeout: WAIT_LIMIT_MS })
    expect(getAppHost()!.navigate({ kind: 'integration', tab: 'nope' })).toEqual({ ok: false, reason: '알 수 없는 통합기능 탭입니다: nope' })
    await act(async () => expect(getAppHost()!.navigate({ kind: 'integration', tab: 'report' })).toEqual({ ok: true, label: '루모라 통합기능 > 일일업무보고' }))
    expect(getAppHost()!.getScreenContext()).toEqual({ screen: 'integration', tabLabel: '일일업무보고' })

    await act(async () => fireEvent.click(within(accountArea()!).getByLabelText('로그아웃')))
    await waitFor(() => expect(accountArea()?.textContent).toContain('로그인을 하세요'), { timeout: WAIT_LIMIT_MS })
    expect(screen.queryByRole('heading', { name: '루모라 통합기능' })).toBeNull()
    expect((await getAppSettings()).qor_login_id).toBe('')
  })

  it('outside the office network shows no account area and refuses to open the page', async () => {
    await startAt(OUTSIDE_ADDRESS)
    expect(echoes.map((echo) => echo.server.requests.length)).toEqual([1, 1, 1])
    await waitFor(() => expect(getAppHost()!.navigate({ kind: 'integration' })).toEqual({ ok: false, reason: '사내망에서만 열 수 있습니다.' }), { timeout: WAIT_LIMIT_MS })
    expect(accountArea()).toBeNull()
  })
})
