import type { Page } from '@playwright/test'
import type { FakeLlmServer } from '../../fakes/index'
import { seedBoards } from '../support/boardSeed'
import { fakeLlmFixture } from '../support/fakeLlm'
import { expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const test = base.extend<{ llm: FakeLlmServer }>({ llm: fakeLlmFixture })

// The notes are seeded through an injected copy of the data facade.
test.use({ bypassCSP: true })

const DB = 'sqlite:lumora-note.db'
const pad = (value: number) => String(value).padStart(2, '0')

/// Wednesday of last week, noon, in the database's local form.
function lastWeekNoon(): string {
  const now = new Date()
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7) - 5, 12)
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())} 12:00:00`
}

async function execute(shell: RunningShell, query: string, values: unknown[]) {
  await shell.invoke('plugin:sql|load', { db: DB })
  const { status } = await shell.invoke('plugin:sql|execute', { db: DB, query, values })
  expect(status).toBe(200)
}

/// Two folders of Korean notes, one written last week, and the features' AI pointed at the fake.
async function seedNotes(page: Page, shell: RunningShell, llm: FakeLlmServer) {
  await openWorkspace(page, shell.url)
  const [, { itemIds }] = await seedBoards(page, [
    ['팀 회의', [
      { kind: 'memo', title: '주간 회의록', content: '3월 둘째 주 회의록 정리' },
      { kind: 'todo', title: '할 일', content: '- [ ] 회의실 예약' },
    ]],
    ['서버', [
      { kind: 'memo', title: '배포 메모', content: '서버 배포 절차와 점검 목록' },
      { kind: 'memo', title: '점심 메뉴', content: '김치찌개' },
    ]],
  ])
  await execute(shell, 'UPDATE project_items SET created_at = ? WHERE id = ?', [lastWeekNoon(), itemIds[0]])
  for (const [key, value] of [['ai_util_api_url', llm.address], ['ai_util_model', 'fake/small']]) {
    await execute(shell, 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)', [key, value, '2026-01-01T00:00:00.000000'])
  }
  await openWorkspace(page, shell.url)
}

const box = (page: Page) => page.getByPlaceholder('검색 (Enter: AI 검색)')
const panel = (page: Page) => page.locator('.task-header-search-group .task-search-panel')
const row = (page: Page, title: string) => panel(page).locator('.task-search-row', { hasText: title })

test('a new user finds notes by word, by date phrase and despite a typo, then opens one', async ({ page, shell, llm }) => {
  await seedNotes(page, shell, llm)

  await box(page).fill('회의록')
  await expect(row(page, '주간 회의록')).toBeVisible()
  await expect(row(page, '주간 회의록').locator('.task-search-hl').first()).toHaveText('회의록')
  // The todo only shares a part of the word: it comes after, among the further hits.
  await expect(row(page, '할 일')).toBeVisible()

  await box(page).fill('지난주 배포 메모')
  await expect(panel(page).locator('.task-search-range')).toContainText('기준 검색')
  await expect(row(page, '배포 메모')).toBeVisible()
  await expect(row(page, '점심 메뉴')).toHaveCount(0)

  llm.script({ systemPrefix: '오늘은 ' }, {
    content: '{"keywords":["배포","deploy","메모"],"date_start":null,"date_end":null,"hour_start":null,"hour_end":null,"weekdays":null,"field":"created","cleaned":"배포 매모"}',
  })
  llm.script({ systemPrefix: '너는 메모 검색 결과의 관련성을' }, { content: '{"judgments":[]}' })
  await box(page).fill('배포 매모')
  await box(page).press('Enter')
  await expect(panel(page).locator('.task-search-chip', { hasText: '배포' })).toBeVisible()
  await expect(row(page, '배포 메모')).toHaveCount(1)
  await expect(panel(page).getByText('유사한 항목 없음')).toBeVisible()
  await expect(panel(page).locator('.spin')).toHaveCount(0)
  const systems = llm.chats.map((chat) => String(chat.body.messages[0].content).slice(0, 6))
  expect(systems.filter((text) => text.startsWith('오늘은'))).toHaveLength(1)

  await row(page, '배포 메모').click()
  await expect(panel(page)).toHaveCount(0)
  await expect(page.locator('.task-project-row', { hasText: '서버' })).toHaveClass(/selected/)
  // The hit opens in its editor, which stands in for the card on the canvas.
  await expect(page.locator('.board-card-editor .task-detail-title')).toHaveValue('배포 메모')
})

test('Ctrl+F opens the search overlay, Escape closes it', async ({ page, shell, llm }) => {
  await seedNotes(page, shell, llm)
  await page.keyboard.press('Control+f')
  const overlay = page.locator('.global-search-overlay')
  await expect(overlay.getByPlaceholder('검색 (Enter: AI 검색)')).toBeFocused()
  await page.keyboard.type('점심')
  await expect(overlay.locator('.task-search-row', { hasText: '점심 메뉴' })).toBeVisible()
  await page.keyboard.press('Escape')
  await expect(overlay).toHaveCount(0)
})
