import type { Page } from '@playwright/test'
import {
  createTestCa,
  ECHO_HOSTS,
  OFFICE_ADDRESS,
  outboundEnv,
  startFakeCompanyLogin,
  startFakeEcho,
  startFakeLlmServer,
  startFakeMakerServer,
  traceAnswer,
  type FakeCompanyLogin,
  type FakeEcho,
  type FakeLlmServer,
  type FakeMakerServer,
  type TestCa,
} from '../../fakes/index'
import { signInToCompany } from '../support/company'
import { expect, startShell, test as base, type RunningShell } from '../support/shell'

interface Fakes {
  ca: TestCa
  login: FakeCompanyLogin
  maker: FakeMakerServer
  llm: FakeLlmServer
  echoes: FakeEcho[]
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const login = await startFakeCompanyLogin({ ca })
    login.accounts.set('lumora/kim', 'pw 1')
    const llm = await startFakeLlmServer()
    llm.models = [
      { id: 'x/other', name: 'Other' },
      { id: 'google/gemma-4-26b-a4b-it', name: 'Gemma 4 26B' },
      { id: 'spacexai/grok-4.6', name: 'Grok 4.6' },
    ]
    const bundle = {
      braveKey: 'brave-secret-e2e',
      openaiKey: 'openai-secret-e2e',
      sttKey: 'stt-secret-e2e',
      util: { url: llm.address, key: 'builtin-key-e2e' },
      chat: { url: llm.address, key: 'builtin-key-e2e' },
    }
    const maker = await startFakeMakerServer({ ca, bundle })
    // The first echo hangs and the second fails: the trace endpoint wins the race.
    const echoes = [
      await startFakeEcho('hang', { ca, host: ECHO_HOSTS[0] }),
      await startFakeEcho({ status: 500 }, { ca, host: ECHO_HOSTS[1] }),
      await startFakeEcho({ answer: traceAnswer(OFFICE_ADDRESS) }, { ca, host: ECHO_HOSTS[2] }),
    ]
    await use({ ca, login, maker, llm, echoes })
    await Promise.all([login.server.close(), maker.server.close(), llm.close(), ...echoes.map((echo) => echo.server.close())])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.login.server, fakes.maker.server, ...fakes.echoes.map((echo) => echo.server)]) })
  },
})

const account = (page: Page) => page.locator('.task-sidebar-account')

async function openWorkspace(page: Page, shell: RunningShell) {
  // After a restart on the same port only the fragment differs, which alone would not load the page.
  await page.goto('about:blank')
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
}

test('from an office address a user signs in, restarts, switches the built-in AI on and logs out', async ({ page, shell, fakes }) => {
  await openWorkspace(page, shell)
  await expect(account(page)).toContainText('로그인을 하세요')
  await signInToCompany(page, { company: 'lumora', id: 'kim', password: 'pw 1' })
  await expect.poll(() => fakes.maker.reports().map((report) => report.source)).toEqual(['login'])
  expect(fakes.maker.reports()[0]).toMatchObject({ userId: 'kim', companyId: 'lumora', platform: 'Linux' })

  // A restart keeps the login without asking the login server again.
  await shell.stop()
  const again = await startShell({ env: outboundEnv(fakes.ca, [fakes.login.server, fakes.maker.server, ...fakes.echoes.map((echo) => echo.server)]) }, shell.home)
  try {
    await openWorkspace(page, again)
    await expect(account(page).locator('.task-sidebar-account-name')).toHaveText('kim')
    expect(fakes.login.logins()).toHaveLength(1)

    await account(page).click()
    await expect(page.getByRole('heading', { name: '루모라 통합기능' })).toBeVisible()
    await expect(page.locator('.qor-claim-row').first()).toContainText('sub')

    await page.getByRole('button', { name: '설정', exact: true }).click()
    await page.getByRole('button', { name: '활성화', exact: true }).click()
    await expect(page.getByText('활성화됨 — kim · 서버에서 받은 키를 사용합니다')).toBeVisible()
    const utility = page.getByRole('region', { name: '단순처리 모델 설정(요약/검색/수정)' })
    const chat = page.getByRole('region', { name: '에이전트 모델 설정 (복잡한 요청 처리)' })
    await expect(utility.locator('.ai-settings-current')).toContainText('google/gemma-4-26b-a4b-it')
    await expect(chat.locator('.ai-settings-current')).toContainText('spacexai/grok-4.6')
    await expect(page.locator('body')).not.toContainText(/brave-secret|openai-secret|stt-secret|builtin-key/)
    await expect.poll(() => fakes.maker.reports().map((report) => report.source)).toEqual(['login', 'ai_activate'])

    await page.getByRole('button', { name: '닫기' }).first().click()
    await account(page).getByRole('button', { name: '로그아웃' }).click()
    await expect(account(page)).toContainText('로그인을 하세요')
    await page.getByRole('button', { name: '설정', exact: true }).click()
    await expect(page.getByRole('button', { name: '활성화', exact: true })).toBeVisible()
  } finally {
    await again.stop()
  }
})
