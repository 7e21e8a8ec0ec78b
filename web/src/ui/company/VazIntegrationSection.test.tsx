// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal } from '@fakes/fakeVazPortal'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { parseVazAccount } from '../../integrations/vaz/vazAccount'
import { PASSWORD_FOR_NEW_ID, VazIntegrationSection } from './VazIntegrationSection'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let portal: FakeVazPortal

beforeEach(async () => {
  portal = await startFakeVazPortal()
  portal.accounts.set('kim', { password: 'pw 1', profile: { name: '김하나', sabun: '20301', dept: '개발팀', email: 'kim@lumora.example' } })
  installFakeHttp(kit.bridge, portal.redirects)
})
afterEach(async () => {
  cleanup()
  vi.restoreAllMocks()
  await portal.server.close()
})

const linkButton = () => screen.getByRole('button', { name: /^(연동하기|다시 연동|연동 중…)$/ })
const accountRows = () => [...document.querySelectorAll('.qor-claim-row')].map((row) => row.textContent)

describe('VazIntegrationSection', () => {
  it('links with a typed password, shows the profile and stores all three settings at once', async () => {
    const status = vi.fn()
    render(<VazIntegrationSection onStatusChange={status} />)
    const id = await screen.findByLabelText('아이디')
    expect(status).toHaveBeenLastCalledWith(false)
    expect(screen.getByLabelText('패스워드').getAttribute('placeholder')).toBe('미설정')
    fireEvent.change(id, { target: { value: '  kim ' } })
    expect(linkButton()).toHaveProperty('disabled', true)
    fireEvent.change(screen.getByLabelText('패스워드'), { target: { value: 'wrong' } })
    fireEvent.keyDown(screen.getByLabelText('패스워드'), { key: 'Enter' })
    expect((await screen.findByRole('alert')).textContent).toBe('아이디 또는 비밀번호가 일치하지 않습니다.')
    expect((await getAppSettings()).vaz_account).toBe('')

    fireEvent.change(screen.getByLabelText('패스워드'), { target: { value: 'pw 1' } })
    fireEvent.click(linkButton())
    await screen.findByText('연동되었습니다.')
    expect(status).toHaveBeenLastCalledWith(true)
    expect(screen.getByText(/김하나 \(20301\)/)).toBeTruthy()
    expect(accountRows()).toEqual(['이름김하나', '사번20301', '부서개발팀', '이메일kim@lumora.example', '전화-', '아이디kim'])
    expect(screen.getByLabelText<HTMLInputElement>('패스워드').value).toBe('')
    const settings = await getAppSettings()
    expect([settings.vaz_login_id, settings.vaz_password, parseVazAccount(settings.vaz_account)?.sabun]).toEqual(['kim', 'pw 1', '20301'])
    // The password is stored encrypted, never as typed.
    const rows = (await kit.sql.invoke('plugin:sql|select', { db: 'sqlite:lumora-note.db', query: "SELECT value FROM app_settings WHERE key = 'vaz_password'", values: [] })) as { value: string }[]
    expect(rows).toHaveLength(1)
    expect(rows[0].value).not.toContain('pw 1')
  })

  it('links again with the stored password only under its own id, and unlinking clears the account but keeps the approval line', async () => {
    await updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw 1', vaz_account: '{"id":"kim","name":"옛 이름"}', qor_report_approval_line: '[{"kind":"approve","sabun":"1","name":"갑"}]' })
    const status = vi.fn()
    render(<VazIntegrationSection onStatusChange={status} />)
    await screen.findByText('저장된 패스워드로 연동합니다')
    expect(status).toHaveBeenLastCalledWith(true)
    expect(screen.getByLabelText('패스워드').getAttribute('placeholder')).toBe('••••••')
    fireEvent.click(screen.getByRole('button', { name: '다시 연동' }))
    await screen.findByText(/김하나 \(20301\)/)
    expect(new URLSearchParams(portal.logins()[0].body.toString('utf8')).get('password')).toBe('pw 1')

    // Under another id the stored password is not offered; that id's own is asked for.
    portal.accounts.set('lee', { password: 'pw 2', profile: { name: '이둘', sabun: '20302' } })
    fireEvent.change(screen.getByLabelText('아이디'), { target: { value: 'lee' } })
    screen.getByText(PASSWORD_FOR_NEW_ID)
    expect(screen.getByLabelText('패스워드').getAttribute('placeholder')).toBe('미설정')
    expect(linkButton()).toHaveProperty('disabled', true)
    fireEvent.keyDown(screen.getByLabelText('패스워드'), { key: 'Enter' })
    fireEvent.change(screen.getByLabelText('패스워드'), { target: { value: 'pw 2' } })
    fireEvent.click(linkButton())
    await screen.findByText(/이둘 \(20302\)/)
    expect(portal.logins().map((login) => new URLSearchParams(login.body.toString('utf8')).get('password'))).toEqual(['pw 1', 'pw 2'])
    expect((await getAppSettings()).vaz_password).toBe('pw 2')
    // Once linked, the new id's password is the stored one.
    screen.getByText('저장된 패스워드로 연동합니다')

    vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    fireEvent.click(screen.getByRole('button', { name: '연결 해제' }))
    expect((await getAppSettings()).vaz_login_id).toBe('lee')
    fireEvent.click(screen.getByRole('button', { name: '연결 해제' }))
    await screen.findByRole('button', { name: '연동하기' })
    expect(window.confirm).toHaveBeenLastCalledWith('저장된 VAZ 아이디·패스워드와 연동 정보를 지웁니다.')
    expect(status).toHaveBeenLastCalledWith(false)
    const settings = await getAppSettings()
    expect([settings.vaz_login_id, settings.vaz_password, settings.vaz_account]).toEqual(['', '', ''])
    expect(settings.qor_report_approval_line).toContain('"갑"')
    expect(screen.getByLabelText<HTMLInputElement>('아이디').value).toBe('')
    expect(screen.queryByText('저장된 패스워드로 연동합니다')).toBeNull()
  })
})
