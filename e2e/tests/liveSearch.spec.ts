import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeBrave, startFakeLlmServer, type FakeBrave, type FakeLlmServer, type TestCa } from '../../fakes/index'
import { KEYWORD_PROMPT_HEAD, SUMMARY_SYSTEM } from '../../web/src/ai/meetingSearch/keywordPrompts'
import { collectPageErrors, expect, startShell, test as base, type RunningShell } from '../support/shell'
import { createFolder, openWorkspace, selectRows } from '../support/workspace'

interface Fakes {
  ca: TestCa
  brave: FakeBrave
  llm: FakeLlmServer
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const brave = await startFakeBrave(ca)
    const llm = await startFakeLlmServer()
    await use({ ca, brave, llm })
    await Promise.all([brave.close(), llm.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.brave.server]) })
  },
})

const DB = 'sqlite:lumora-note.db'
const editor = (page: Page) => page.locator('.board-card-editor')
const body = (page: Page) => editor(page).locator('.cm-content')
const panel = (page: Page) => page.locator('.stack-search-panel')

async function setSettings(shell: RunningShell, settings: Record<string, string>) {
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of Object.entries(settings)) {
    const { status } = await shell.invoke('plugin:sql|execute', {
      db: DB,
      query: "INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))",
      values: [key, value],
    })
    expect(status).toBe(200)
  }
}

test('Shift+Enter in a memo finds cards that are still there after quitting without closing it', async ({ page, shell, fakes }) => {
  const errors = collectPageErrors(page)
  fakes.brave.results = [{ title: '원달러 환율 전망', description: '다음 주 환율은 1,380원 안팎이 예상된다.', url: 'https://news.example.com/fx' }]
  fakes.llm.script({ systemPrefix: KEYWORD_PROMPT_HEAD }, { content: '[]' })
  fakes.llm.script({ systemPrefix: SUMMARY_SYSTEM }, {
    content: '{"title":"환율","summary":"두 나라 통화의 교환 비율이다.","sources":[{"title":"환율 전망","url":"https://news.example.com/fx"}]}',
  })
  await setSettings(shell, { brave_search_api_key: 'brave-key', ai_util_api_url: fakes.llm.address, ai_util_model: 'fake/small' })

  await openWorkspace(page, shell.url)
  await createFolder(page, '경제')
  await page.getByTitle('새 메모 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill('주간 회의')
  await body(page).click()
  await page.keyboard.type("다음 주 '환율' 전망 정리")
  await page.keyboard.press('Shift+Enter')

  const card = panel(page).locator('.meeting-card', { hasText: '환율' })
  await expect(card.locator('.meeting-card-summary')).toHaveText('두 나라 통화의 교환 비율이다.')
  await expect(card.getByTitle('검색 기록에 저장됨')).toBeVisible()
  await expect(body(page)).toHaveText("다음 주 '환율' 전망 정리")
  expect(fakes.brave.searches.map((search) => search.params.get('q'))).toEqual(['환율'])
  expect(errors).toEqual([])

  // Quit with the memo still open (its text saved by the autosave): the card was stored when it arrived.
  await expect.poll(async () => (await selectRows<{ title: string }>(shell, 'SELECT title FROM project_items'))[0]?.title, { timeout: 5000 }).toBe('주간 회의')
  await shell.stop()
  const again = await startShell({ env: outboundEnv(fakes.ca, [fakes.brave.server]) }, shell.home)
  try {
    await openWorkspace(page, again.url)
    // The page comes back at the same address, so its folder reopens the memo it showed last.
    await page.locator('.task-project-row', { hasText: '경제' }).click()
    await expect(page.locator('.board-card-editor .task-detail-title')).toHaveValue('주간 회의')
    await expect(panel(page).locator('.meeting-card', { hasText: '환율' }).locator('.meeting-card-summary')).toHaveText('두 나라 통화의 교환 비율이다.')
    const rows = await selectRows<{ keyword: string }>(again, 'SELECT keyword FROM project_item_search_cards')
    expect(rows).toEqual([{ keyword: '환율' }])
  } finally {
    await again.stop()
  }
})

test('list mode shows a memo beside the file list, and a row dragged onto another folder moves the card', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await createFolder(page, '보관함')
  await createFolder(page, '업무')
  for (const title of ['첫 메모', '둘째 메모']) {
    await page.getByTitle('새 메모 카드 추가').click()
    await editor(page).locator('.task-detail-title').fill(title)
    await editor(page).getByTitle('닫기').click()
    await expect(editor(page)).toHaveCount(0)
  }

  await page.getByTitle('목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다').click()
  await expect(page.getByText('왼쪽 목록에서 메모 또는 할일을 선택하세요')).toBeVisible()
  const rows = page.locator('.board-file-row')
  await expect(rows).toHaveText([/둘째 메모/, /첫 메모/])
  await rows.filter({ hasText: '첫 메모' }).click()
  await expect(page.locator('.board-card-editor.fullscreen .task-detail-title')).toHaveValue('첫 메모')
  await expect(page.locator('.stack-search-host')).toHaveCount(1)

  const target = page.locator('.task-project-row', { hasText: '보관함' })
  const from = (await rows.filter({ hasText: '첫 메모' }).boundingBox())!
  const to = (await target.boundingBox())!
  await page.mouse.move(from.x + 20, from.y + 10)
  await page.mouse.down()
  await page.mouse.move(from.x + 40, from.y + 20, { steps: 3 })
  await page.mouse.move(to.x + 20, to.y + to.height / 2, { steps: 8 })
  await page.mouse.up()

  await expect(rows).toHaveText([/둘째 메모/])
  await expect(page.locator('.board-card-editor.fullscreen .task-detail-title')).toHaveValue('둘째 메모')
  await expect
    .poll(async () => (await selectRows<{ name: string }>(shell, "SELECT p.name FROM project_items i JOIN projects p ON p.id = i.project_id WHERE i.title = '첫 메모'"))[0]?.name)
    .toBe('보관함')

  await page.getByTitle('카드 보기 — 자유 배치 보드로 돌아갑니다').click()
  await expect(page.locator('.board-file-list')).toHaveCount(0)
  await expect(page.locator('.board-card-editor:not(.fullscreen) .task-detail-title')).toHaveValue('둘째 메모')
  expect(errors).toEqual([])
})
