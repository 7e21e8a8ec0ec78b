import { readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import type { ItemInput } from '../../web/src/data/api'
import { outboundEnv, type FakeLlmServer } from '../../fakes/index'
import { openAiFakeFixture, type OpenAiFake } from '../support/openAiFake'
import { injectHarness } from '../support/harnessBundle'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, pasteScreenshot, selectRows } from '../support/workspace'

// One fake under OpenAI's own host answers the embeddings and, as the utility model, everything else.
const test = base.extend<{ fakes: OpenAiFake }>({
  fakes: openAiFakeFixture,
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.llm.server]) })
  },
})

test.use({ bypassCSP: true })

declare global {
  interface Window {
    boardSeed: { seed(folder: string, items: ItemInput[]): Promise<{ folderId: number; itemIds: number[] }> }
  }
}

const DB = 'sqlite:lumora-note.db'
const OPENAI_KEY = 'sk-openai-e2e'

async function useFakeAi(shell: RunningShell, llm: FakeLlmServer) {
  await shell.invoke('plugin:sql|load', { db: DB })
  const settings = [['ai_util_api_url', llm.address], ['ai_util_api_key', 'sk-util-e2e'], ['ai_util_model', 'fake/small'], ['task_openai_api_key', OPENAI_KEY]]
  for (const [key, value] of settings) {
    const { status } = await shell.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)',
      values: [key, value, '2026-01-01T00:00:00.000000'],
    })
    expect(status).toBe(200)
  }
}

const box = (page: Page) => page.getByPlaceholder('검색 (Enter: AI 검색)')
const panel = (page: Page) => page.locator('.task-header-search-group .task-search-panel')
const row = (page: Page, title: string) => panel(page).locator('.task-search-row', { hasText: title })
const editor = (page: Page) => page.locator('.board-card-editor')

test('a note is found by meaning though no word of the question is in it', async ({ page, shell, fakes: { llm } }) => {
  llm.vectors = [['배포 절차', [1, 0, 0, 0]], ['김치찌개', [0, 1, 0, 0]], ['출시 과정', [0.9, 0.1, 0, 0]]]
  await useFakeAi(shell, llm)
  await openWorkspace(page, shell.url)
  await injectHarness(page, 'boardSeed.ts', 'boardSeed')
  await page.evaluate(() => window.boardSeed.seed('서버', [
    { kind: 'memo', title: '배포 메모', content: '서버 배포 절차와 점검 목록' },
    { kind: 'memo', title: '점심 메뉴', content: '김치찌개' },
  ]))
  await openWorkspace(page, shell.url)

  llm.script({ systemPrefix: '오늘은 ' }, {
    content: '{"keywords":["출시","과정"],"date_start":null,"date_end":null,"hour_start":null,"hour_end":null,"weekdays":null,"field":"created","cleaned":"출시 과정"}',
  })
  llm.script({ systemPrefix: '너는 메모 검색 결과의 관련성을' }, { content: '{"judgments":[]}' })
  await box(page).fill('출시 과정을 적어 둔 곳')
  await box(page).press('Enter')
  await expect(row(page, '배포 메모')).toBeVisible()
  await expect(panel(page).locator('.spin')).toHaveCount(0)
  await expect(row(page, '점심 메뉴')).toHaveCount(0)

  // Both cards were embedded once, then only the question.
  const inputs = llm.embeddings.map((request) => request.body.input as string[])
  expect(inputs).toEqual([['[서버] 배포 메모\n서버 배포 절차와 점검 목록'], ['[서버] 점심 메뉴\n김치찌개'], ['출시 과정을 적어 둔 곳']])
  expect(llm.embeddings[0]).toMatchObject({ path: '/v1/embeddings', headers: { authorization: `Bearer ${OPENAI_KEY}` } })
  expect(llm.embeddings[0].body).toMatchObject({ model: 'text-embedding-3-large', dimensions: 3072 })
})

test("a pasted receipt is found by a word only the image shows, and the folder's information is made on request", async ({ page, shell, fakes: { llm } }) => {
  const errors = collectPageErrors(page)
  llm.script({ systemPrefix: '너는 메모 앱의 이미지 분석기다' }, { content: '{"이미지설명":"카페 영수증 사진이다.","이미지텍스트":"아메리카노 4,500원\\n카드 결제"}' })
  llm.script({ systemPrefix: '너는 메모 앱의 폴더 분류 전문가다' }, {
    content: JSON.stringify({
      purpose: '지출 영수증 보관',
      category: '가계부',
      data_types: ['영수증 사진'],
      topics: ['카페'],
      placement_hints: ['결제 영수증'],
      summary: ['영수증을 모은다.', '카페 지출이 있다.', '결제 수단을 적는다.'],
    }),
  })
  await useFakeAi(shell, llm)
  await openWorkspace(page, shell.url)
  await page.getByPlaceholder('새 폴더...').fill('지출')
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 메모 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill('점심 영수증')
  await editor(page).locator('.cm-content').click()
  await pasteScreenshot(editor(page).locator('.cm-content'))
  await expect
    .poll(async () => (await selectRows<{ description: string | null }>(shell, 'SELECT description FROM attachments'))[0]?.description ?? null, { timeout: 10_000 })
    .toContain('아메리카노')
  // The search reads saved cards: wait until the card holding the image is stored.
  await expect
    .poll(async () => (await selectRows<{ content: string }>(shell, "SELECT content FROM project_items WHERE title = '점심 영수증'"))[0]?.content ?? '', { timeout: 10_000 })
    .toContain('attachments/')

  await box(page).fill('아메리카노')
  await expect(row(page, '점심 영수증')).toBeVisible()
  await box(page).fill('')

  // The stored description shows without asking the model again.
  const asked = llm.chats.length
  await editor(page).locator('.cm-md-image-wrap').hover()
  await editor(page).getByTitle('AI가 분석한 이미지 설명·텍스트 보기').click()
  const dialog = page.getByRole('dialog', { name: '이미지 설명' })
  await expect(dialog).toContainText('카페 영수증 사진이다.')
  await expect(dialog).toContainText('카드 결제')
  expect(llm.chats.length).toBe(asked)
  await page.keyboard.press('Escape')
  await expect(dialog).toHaveCount(0)

  await page.getByTitle('요약된 폴더 정보 보기').click()
  const info = page.getByRole('dialog', { name: '폴더 정보' })
  await expect(info).toContainText('지출')
  await info.getByRole('button', { name: '현재 폴더 즉시 재생성' }).click()
  await expect(info.locator('.folder-summary-notice')).toHaveText('현재 폴더 정보를 갱신했습니다')
  await expect(info).toContainText('가계부')
  await expect(info).toContainText('결제 영수증')
  const [folder] = await selectRows<{ uid: string }>(shell, "SELECT uid FROM projects WHERE name = '지출'")
  const file = JSON.parse(readFileSync(path.join(shell.dataDir, 'vault', '.lumoranote', 'summaries', `${folder.uid}.json`), 'utf8'))
  expect(file).toMatchObject({ v: 2, name: '지출', profile: { category: '가계부' } })
  expect(errors).toEqual([])
})
