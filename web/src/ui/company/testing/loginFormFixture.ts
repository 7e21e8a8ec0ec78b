/// What the tests of the company login forms share: a fake login server behind the page's HTTP with
/// one account whose password is two spaces, the form's fields, and the cases of the button's rule.
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import type { ReactElement } from 'react'
import { afterEach, beforeEach } from 'vitest'
import { QORS_LOGIN_HOST, startFakeCompanyLogin, type FakeCompanyLogin } from '@fakes/fakeCompany'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'

/// A test kit with the fake login started before each test, and both taken down after it; call at
/// the top of a test file.
export function useLoginFormTestKit(): void {
  const kit = useTestKit()
  let login: FakeCompanyLogin | null = null
  beforeEach(async () => {
    login = await startFakeCompanyLogin()
    login.accounts.set('lumora/kim', '  ')
    installFakeHttp(kit.bridge, { [`https://${QORS_LOGIN_HOST}`]: login.server.origin })
  })
  afterEach(async () => {
    cleanup()
    await login?.server.close()
  })
}

/// Stores the settings, then renders the form.
export async function renderLoginForm(stored: Record<string, string>, form: ReactElement): Promise<void> {
  await updateAppSettings(stored)
  render(form)
}

export const loginField = (label: string) => screen.getByLabelText<HTMLInputElement>(label)
export const loginButton = () => screen.getByRole<HTMLButtonElement>('button', { name: /^로그인/ })
export const typeLogin = (label: string, text: string) => fireEvent.change(loginField(label), { target: { value: text } })

/// Fills the three fields as given.
export function fillLogin(company: string, id: string, password: string): void {
  typeLogin('회사아이디', company)
  typeLogin('아이디', id)
  typeLogin('패스워드', password)
}

/// [case, company code, id, password, button enabled]: blanks do not count as a name, but do as a password.
export const SUBMIT_RULE_CASES: [string, string, string, string, boolean][] = [
  ['everything given', 'lumora', 'kim', 'x', true],
  ['a password of spaces', 'lumora', 'kim', '  ', true],
  ['a company code of spaces', '  ', 'kim', 'x', false],
  ['an id of spaces', 'lumora', ' ', 'x', false],
  ['no password', 'lumora', 'kim', '', false],
]
