// The company account as a browser test reaches it: the office network's fakes and the sidebar's sign-in.
import type { Page } from '@playwright/test'
import {
  ECHO_HOSTS,
  OFFICE_ADDRESS,
  startFakeCompanyLogin,
  startFakeEcho,
  startFakeMakerServer,
  traceAnswer,
  type FakeCompanyLogin,
  type FakeServer,
  type TestCa,
} from '../../fakes/index'
import { expect } from './shell'

export interface OfficeFakes {
  login: FakeCompanyLogin
  /** The servers the shell must reach under their product names. */
  servers: FakeServer[]
  close(): Promise<void>
}

/** The company login with one account, the maker's report endpoint and echo services that all see an
 *  office address. A test that fakes the company servers itself passes their login. */
export async function startOfficeFakes(
  ca: TestCa,
  account: { company: string; id: string; password: string },
  companyLogin?: FakeCompanyLogin,
): Promise<OfficeFakes> {
  const login = companyLogin ?? (await startFakeCompanyLogin({ ca }))
  login.accounts.set(`${account.company}/${account.id}`, account.password)
  const maker = await startFakeMakerServer({ ca, bundle: {} })
  const echoes = await Promise.all(
    ECHO_HOSTS.map((host) => startFakeEcho({ answer: host === ECHO_HOSTS[2] ? traceAnswer(OFFICE_ADDRESS) : OFFICE_ADDRESS }, { ca, host })),
  )
  const servers = [login.server, maker.server, ...echoes.map((echo) => echo.server)]
  return { login, servers, close: async () => void (await Promise.all(servers.map((server) => server.close()))) }
}

/** Signs in through the sidebar's login modal and waits until the sidebar shows the login id. */
export async function signInToCompany(page: Page, account: { company: string; id: string; password: string }): Promise<void> {
  const area = page.locator('.task-sidebar-account')
  await area.getByRole('button', { name: '로그인' }).click()
  const dialog = page.getByRole('dialog', { name: 'Lumora Login (QORS)' })
  await dialog.getByLabel('회사아이디').fill(account.company)
  await dialog.getByLabel('아이디', { exact: true }).fill(account.id)
  await dialog.getByLabel('패스워드').fill(account.password)
  await dialog.getByLabel('패스워드').press('Enter')
  await expect(dialog).toBeHidden()
  await expect(area.locator('.task-sidebar-account-name')).toHaveText(account.id)
}
