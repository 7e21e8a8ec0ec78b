// @vitest-environment jsdom
import { act, fireEvent, waitFor } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { getAppSettings } from '../data/settings/settingsStore'
import { getSavedQorCredentials } from '../integrations/company/qorAccount'
import { fillLogin, loginButton as submitButton, loginField as field, SUBMIT_RULE_CASES, renderLoginForm, useLoginFormTestKit } from '../ui/company/testing/loginFormFixture'
import { LumoraLoginScreen } from './LumoraLoginScreen'

vi.setConfig({ testTimeout: 30_000 })

useLoginFormTestKit()

async function open(stored: Record<string, string>) {
  const callbacks = { onLoggedIn: vi.fn(), onBack: vi.fn() }
  await renderLoginForm(stored, <LumoraLoginScreen {...callbacks} />)
  // The stored account has been read once the settings answer has reached the page.
  await act(async () => void (await getAppSettings()))
  return callbacks
}

describe('phone company login', () => {
  it.each([
    ['nothing stored', {}, null, ['', '']],
    ['only a login id', { qor_login_id: 'kim' }, null, ['', '']],
    ['a company code only', { qor_company_id: ' lumora ' }, '아이디', ['lumora', '']],
    ['both stored', { qor_company_id: 'lumora', qor_login_id: ' kim ' }, '패스워드', ['lumora', 'kim']],
  ])('with %s prefills and focuses as it should', async (_, stored, focused, filled) => {
    await open(stored)
    await waitFor(() => expect([field('회사아이디').value, field('아이디').value]).toEqual(filled))
    expect(document.activeElement).toBe(focused ? field(focused) : document.body)
  })

  it.each(SUBMIT_RULE_CASES)('enables the button with %s', async (_, company, id, password, enabled) => {
    await open({})
    fillLogin(company, id, password)
    expect(submitButton().disabled).toBe(!enabled)
  })

  it('offers the account to the password manager', async () => {
    await open({})
    expect(['회사아이디', '아이디', '패스워드'].map((label) => field(label).autocomplete)).toEqual(['organization', 'username', 'current-password'])
  })

  it('signs in from Enter, stores the login with its sealed password, and hands over the id', async () => {
    const { onLoggedIn } = await open({})
    fillLogin(' lumora ', ' kim ', '  ')
    await act(async () => fireEvent.submit(field('패스워드').closest('form')!))
    await waitFor(() => expect(onLoggedIn).toHaveBeenCalledTimes(1))
    const [id, token] = onLoggedIn.mock.calls[0]
    const settings = await getAppSettings()
    expect([id, token, settings.qor_company_id, settings.qor_login_id]).toEqual(['kim', settings.qor_auth_token, 'lumora', 'kim'])
    expect(token).toMatch(/^ey/)
    expect(await getSavedQorCredentials()).toEqual({ companyId: 'lumora', id: 'kim', password: '  ' })
  })

  it('shows a refusal in its error box and keeps the fields', async () => {
    const { onLoggedIn } = await open({ qor_company_id: 'lumora', qor_login_id: 'kim' })
    await waitFor(() => expect(field('아이디').value).toBe('kim'))
    fireEvent.change(field('패스워드'), { target: { value: 'wrong' } })
    await act(async () => fireEvent.click(submitButton()))
    await waitFor(() => expect(document.querySelector('.login-modal-error')?.textContent).toBe('아이디 또는 비밀번호가 일치하지 않습니다.'))
    expect([field('패스워드').value, submitButton().disabled, onLoggedIn.mock.calls.length]).toEqual(['wrong', false, 0])
    expect((await getAppSettings()).qor_auth_token).toBe('')
  })
})
