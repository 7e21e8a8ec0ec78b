// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { getAppSettings } from '../../data/settings/settingsStore'
import { LoginModal } from './LoginModal'
import { fillLogin, loginButton as submitButton, loginField as field, SUBMIT_RULE_CASES, typeLogin as type, renderLoginForm, useLoginFormTestKit } from './testing/loginFormFixture'

vi.setConfig({ testTimeout: 30_000 })

useLoginFormTestKit()

async function open(stored: Record<string, string>) {
  const callbacks = { onLogin: vi.fn(), onClose: vi.fn() }
  await renderLoginForm(stored, <LoginModal {...callbacks} />)
  return callbacks
}

describe('LoginModal', () => {
  it.each([
    ['nothing stored', {}, '회사아이디', ['', '']],
    ['a company code only', { qor_company_id: ' lumora ' }, '아이디', ['lumora', '']],
    ['both stored', { qor_company_id: 'lumora', qor_login_id: 'kim' }, '패스워드', ['lumora', 'kim']],
  ])('with %s fills what it has and focuses the first empty field', async (_, stored, focused, filled) => {
    await open(stored)
    await waitFor(() => expect(document.activeElement).toBe(field(focused)))
    expect([field('회사아이디').value, field('아이디').value]).toEqual(filled)
  })

  it.each(SUBMIT_RULE_CASES)('enables the button with %s', async (_, company, id, password, enabled) => {
    await open({})
    fillLogin(company, id, password)
    expect(submitButton().disabled).toBe(!enabled)
  })

  it('signs in with the trimmed code and id and the password as typed, from Enter in the password field', async () => {
    const { onLogin } = await open({})
    type('회사아이디', ' lumora ')
    type('아이디', ' kim')
    type('패스워드', '  ')
    await act(async () => fireEvent.submit(field('패스워드').closest('form')!))
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1))
    const [company, id, token, password] = onLogin.mock.calls[0]
    expect([company, id, password]).toEqual(['lumora', 'kim', '  '])
    expect(token).toMatch(/^ey/)
    // The modal stores nothing itself.
    expect((await getAppSettings()).qor_auth_token).toBe('')
  })

  it('shows a refusal, keeps the typed password and stays open', async () => {
    const { onLogin, onClose } = await open({ qor_company_id: 'lumora', qor_login_id: 'kim' })
    await waitFor(() => expect(field('아이디').value).toBe('kim'))
    type('패스워드', 'wrong')
    await act(async () => fireEvent.click(submitButton()))
    await screen.findByText('아이디 또는 비밀번호가 일치하지 않습니다.')
    expect([field('패스워드').value, submitButton().disabled, onLogin.mock.calls.length, onClose.mock.calls.length]).toEqual(['wrong', false, 0, 0])
  })

  it('closes on Escape, on the backdrop and on its close button, not on a press inside', async () => {
    const { onClose } = await open({})
    fireEvent.pointerDown(field('아이디'))
    expect(onClose).not.toHaveBeenCalled()
    fireEvent.keyDown(window, { key: 'Escape' })
    fireEvent.pointerDown(document.querySelector('.task-modal-overlay')!)
    fireEvent.click(screen.getByLabelText('닫기'))
    expect(onClose).toHaveBeenCalledTimes(3)
  })
})
