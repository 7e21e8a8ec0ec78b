import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, type TestCa } from '../../fakes/index'
import { startOfficeFakes, type OfficeFakes } from '../support/company'
import { openPhone, screenTitle, tabBar, writeVaultCard } from '../support/phone'
import { pageModuleScript } from '../support/appFetchScript.mjs'
import { expect, test as base } from '../support/shell'
import { selectRows } from '../support/workspace'

const ACCOUNT = { company: 'lumora', id: 'kim', password: 'pw 1' }

const test = base.extend<{ office: { ca: TestCa; fakes: OfficeFakes } }>({
  office: async ({}, use) => {
    const ca = createTestCa()
    const fakes = await startOfficeFakes(ca, ACCOUNT)
    await use({ ca, fakes })
    await fakes.close()
    ca.dispose()
  },
  shellOptions: async ({ office }, use) => {
    await use({ env: outboundEnv(office.ca, office.fakes.servers) })
  },
})

const openTab = (page: Page, label: string) => tabBar(page).getByRole('button', { name: label }).tap()
const back = (page: Page) => page.locator('.mobile-stack-layer header').getByRole('button', { name: '뒤로' }).tap()

test('a new user searches a word, opens the hit and comes back to the tabs', async ({ browser, shell }) => {
  writeVaultCard(shell, { uid: 'ffffffffffffff02', kind: 'memo', title: '부산 여행 계획', body: '5월 연휴에 해운대' })
  const { page, errors } = await openPhone(browser, shell)
  await openTab(page, '검색')
  await expect(page.locator('.mobile-search-results')).toHaveText('검색어를 입력하세요')
  const field = page.getByPlaceholder('메모 검색')
  await field.fill('해운대')
  const hit = page.locator('.mobile-item-row', { hasText: '부산 여행 계획' })
  await expect(hit.locator('.task-search-hl')).toHaveText('해운대')
  await expect(page.locator('.mobile-search-section')).toHaveText(['키워드'])

  // The search key adds the AI searches; without an AI set up the meaning search says why in its section.
  await field.press('Enter')
  await expect(field).not.toBeFocused()
  await expect(page.locator('.mobile-search-section')).toHaveText(['키워드', '유사 항목'])
  await expect(page.locator('.mobile-search-section .mobile-spin')).toHaveCount(0)
  await expect(page.locator('.mobile-item-row', { hasText: '부산 여행 계획' })).toHaveCount(1)

  await hit.tap()
  await expect(screenTitle(page)).toHaveText('메모')
  await expect(tabBar(page)).toHaveCount(0)
  await back(page)
  await expect(screenTitle(page)).toHaveText('검색')
  await expect(page.locator('.mobile-error')).toHaveCount(0)
  expect(errors).toEqual([])
  await page.context().close()
})

test('an inbox todo opened from the phone\'s search keeps its detail as free text', async ({ browser, shell }) => {
  const { page, errors } = await openPhone(browser, shell)
  const detail = '회의 전에 자료 확인\n- 예산표 첨부'
  await page.evaluate(
    pageModuleScript(
      `import { createInboxTodo } from './src/data/todos/todoOps'; void createInboxTodo({ title: '발표 준비', detail: ${JSON.stringify(detail)}, due: null, showOnCalendar: false }).then(() => document.body.setAttribute('data-seeded', '1'))`,
    ),
  )
  await expect(page.locator('body')).toHaveAttribute('data-seeded', '1')
  await openTab(page, '검색')
  await page.getByPlaceholder('메모 검색').fill('발표 준비')
  await page.locator('.mobile-item-row', { hasText: '발표 준비' }).first().tap()
  await expect(screenTitle(page)).toHaveText('할일')
  const area = page.getByRole('textbox', { name: '상세내용' })
  await expect(area).toHaveValue(detail)
  await expect(page.locator('.mobile-checklist')).toHaveCount(0)
  await area.fill(`${detail}\n- 회의실 예약`)
  await back(page)
  await expect(screenTitle(page)).toHaveText('검색')
  await expect
    .poll(async () => (await selectRows(shell, "SELECT content FROM project_items WHERE title = '발표 준비'"))[0]?.content, { message: 'the detail saved on back' })
    .toBe(`${detail}\n- 회의실 예약`)
  expect(errors).toEqual([])
  await page.context().close()
})

test('the 마이 tab changes the theme and opens a help chapter', async ({ browser, shell }) => {
  const { page, errors } = await openPhone(browser, shell)
  await openTab(page, '마이')
  await expect(page.locator('.mobile-settings-version')).toHaveText(/^Orvane Note v\d+\.\d+\.\d+/)
  await page.getByRole('button', { name: '서식 · 테마' }).tap()
  await expect(screenTitle(page)).toHaveText('서식 · 테마')
  await page.getByRole('radiogroup', { name: '테마' }).getByText('다크').tap()
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark')
  await back(page)

  await page.getByRole('button', { name: '도움말' }).tap()
  await expect(screenTitle(page)).toHaveText('도움말')
  const tabs = page.locator('.mobile-manual-tabs button')
  await tabs.nth(3).tap()
  await expect(tabs.nth(3)).toHaveClass(/active/)
  await expect(page.locator('.mobile-manual-content h1')).toHaveText((await tabs.nth(3).textContent())!)

  // The theme outlives a restart of the page.
  await page.reload()
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark')
  expect(errors).toEqual([])
  await page.context().close()
})

test('the 마이 tab signs in to the company account and out again', async ({ browser, shell, office }) => {
  const { page, errors } = await openPhone(browser, shell)
  await openTab(page, '마이')
  await page.getByText('Lumora 로그인', { exact: true }).tap()
  await expect(screenTitle(page)).toHaveText('Lumora 로그인')
  const login = page.getByRole('button', { name: '로그인', exact: true })
  await page.getByLabel('회사아이디').fill(ACCOUNT.company)
  await page.getByLabel('아이디', { exact: true }).fill(ACCOUNT.id)
  await page.getByLabel('패스워드').fill('wrong')
  await login.tap()
  await expect(page.locator('.login-modal-error')).toHaveText('아이디 또는 비밀번호가 일치하지 않습니다.')
  await page.getByLabel('패스워드').fill(ACCOUNT.password)
  await page.getByLabel('패스워드').press('Enter')

  await expect(screenTitle(page)).toHaveText('마이')
  const card = page.locator('.mobile-lumora-card')
  await expect(card).toContainText(ACCOUNT.id)
  await expect(card).toContainText('루모라 로그인됨')
  expect(office.fakes.login.server.requests.filter((request) => request.method === 'POST')).toHaveLength(2)

  // The AI section now offers the switch-on of the built-in AI.
  await page.getByRole('button', { name: 'AI 설정' }).tap()
  await expect(page.getByRole('button', { name: '활성화', exact: true })).toBeVisible()
  await back(page)

  page.once('dialog', (dialog) => void dialog.accept())
  await card.getByRole('button', { name: '로그아웃' }).tap()
  await expect(page.getByText('Lumora 로그인', { exact: true })).toBeVisible()
  expect(errors).toEqual([])
  await page.context().close()
})
