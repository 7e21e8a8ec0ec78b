import type { Page } from '@playwright/test'
import { startFakeServer, type FakeServer } from '../../fakes/index'
import type { ItemInput } from '../../web/src/data/api'
import { injectHarness } from '../support/harnessBundle'
import { expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const test = base.extend<{ maker: FakeServer }>({
  maker: async ({}, use) => {
    const maker = await startFakeServer()
    await use(maker)
    await maker.close()
  },
})

// The memo is seeded through an injected copy of the data facade.
test.use({ bypassCSP: true })

declare global {
  interface Window {
    boardSeed: { seed(folder: string, items: ItemInput[]): Promise<{ folderId: number; itemIds: number[] }> }
  }
}

const DB = 'sqlite:lumora-note.db'

/// Points the app at the fake maker's server before the page reads its settings.
async function useServer(shell: RunningShell, address: string) {
  await shell.invoke('plugin:sql|load', { db: DB })
  const { status } = await shell.invoke('plugin:sql|execute', {
    db: DB,
    query: 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)',
    values: ['server_url', address, '2026-01-01T00:00:00.000000'],
  })
  expect(status).toBe(200)
}

const inspectorLabel = (page: Page) => page.locator('.ui-inspector-label')

async function pointAt(page: Page, selector: string) {
  const box = (await page.locator(selector).first().boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
  return box
}

test('F1 opens the manual, whose search leads to the sync chapter', async ({ page, shell }) => {
  await openWorkspace(page, shell.url)
  await page.keyboard.press('F1')
  const manual = page.locator('.manual-page')
  await expect(manual.getByRole('heading', { name: '도움말' })).toBeVisible()
  await expect(manual.locator('.md-body h1')).toHaveText('시작하기')

  await manual.getByLabel('도움말 검색').fill('동기화')
  const hit = manual.locator('.manual-result', { hasText: '8. 데이터 동기화' }).first()
  await expect(hit).toBeVisible()
  await hit.click()
  await expect(manual.locator('.md-body h1')).toHaveText('기기 간 동기화')
  await expect(manual.getByRole('button', { name: '데이터 동기화' })).toHaveClass(/active/)

  await page.keyboard.press('Escape')
  await expect(manual).toHaveCount(0)
})

test('the inspector names the header button, the board top bar and a memo card, and the request reaches the server', async ({ page, shell, maker }) => {
  maker.on('POST', '/api/feedback', { status: 200, headers: { 'Content-Type': 'application/json' }, body: '{"ok":true}' })
  await useServer(shell, maker.origin)
  await openWorkspace(page, shell.url)
  await injectHarness(page, 'boardSeed.ts', 'boardSeed')
  await page.evaluate(() => window.boardSeed.seed('기획', [{ kind: 'memo', title: '회의록', content: '다음 주 일정' }]))
  await openWorkspace(page, shell.url)
  await page.locator('.task-project-row', { hasText: '기획' }).click()
  await expect(page.locator('.board-card.memo')).toHaveCount(1)

  await page.getByLabel('기능 추가·수정 요청하기').click()
  const dialog = page.getByRole('dialog', { name: '기능 추가·수정 요청' })
  const text = dialog.getByLabel('요청 내용')
  await expect(text).toBeFocused()
  await text.fill('버튼이 겹쳐요: ')
  await dialog.getByRole('button', { name: '화면 영역 이름 찾기' }).click()
  await expect(dialog).toBeHidden()
  await expect(page.locator('.ui-inspector-hint')).toContainText('화면 영역을 클릭하면 이름이 요청에 삽입됩니다')

  // The header button's tooltip stands for its title: no native title is needed to name it.
  await pointAt(page, '.task-header-settings[data-tip="도움말 (F1)"]')
  await expect(inspectorLabel(page)).toHaveText('상단 헤더 › 도움말 버튼')

  await pointAt(page, '.board-topbar')
  await expect(inspectorLabel(page)).toHaveText(/ › 보드 상단 툴바$/)
  await page.mouse.down()
  await page.mouse.up()
  await expect(page.locator('.ui-inspector-hint')).toContainText('보드 상단 툴바\' 삽입됨')

  const card = await pointAt(page, '.board-card.memo')
  await expect(inspectorLabel(page)).toHaveText(/^본문 영역 › .* › 메모 카드$/)
  const highlight = (await page.locator('.ui-inspector-box').boundingBox())!
  expect([highlight.x, highlight.y, highlight.width, highlight.height].map(Math.round)).toEqual([card.x, card.y, card.width, card.height].map(Math.round))
  await page.mouse.down()
  await page.mouse.up()
  // The click stayed with the inspector: no card editor opened underneath.
  await expect(page.locator('.board-card-editor')).toHaveCount(0)
  await page.getByRole('button', { name: '완료' }).click()

  await expect(dialog).toBeVisible()
  await expect(text).toBeFocused()
  const request = (await text.inputValue()).trim()
  expect(request).toMatch(/^버튼이 겹쳐요: \[화면: .* › 보드 상단 툴바\] \[화면: 본문 영역 › .* › 메모 카드\]$/)

  await dialog.getByRole('button', { name: '보내기' }).click()
  await expect(dialog.getByText('전송되었습니다. 소중한 의견 감사합니다!')).toBeVisible()
  const sent = await maker.nextRequest('/api/feedback')
  const version = (await shell.invoke('plugin:app|version')).body
  expect(JSON.parse(sent.body.toString('utf8'))).toEqual({ content: request, version, platform: 'Linux' })
  await expect(dialog).toHaveCount(0)
})
