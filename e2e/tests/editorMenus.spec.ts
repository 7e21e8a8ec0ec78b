import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { outboundEnv, type FakeLlmServer } from '../../fakes/index'
import { openAiFakeFixture, type OpenAiFake } from '../support/openAiFake'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, pasteScreenshot, selectRows } from '../support/workspace'

// One fake under OpenAI's own host answers image generation; the save dialog answers from a script.
const test = base.extend<{ fakes: OpenAiFake; savedPng: string }>({
  fakes: openAiFakeFixture,
  savedPng: async ({}, use, testInfo) => use(testInfo.outputPath('saved-note.png')),
  shellOptions: async ({ fakes, savedPng }, use, testInfo) => {
    const script = testInfo.outputPath('dialog-answers.jsonl')
    writeFileSync(script, `${JSON.stringify(savedPng)}\n`)
    await use({ env: { ...outboundEnv(fakes.ca, [fakes.llm.server]), ORVANE_DIALOG_SCRIPT: script } })
  },
})

const DB = 'sqlite:lumora-note.db'
const editor = (page: Page) => page.locator('.board-card-editor')
const body = (page: Page) => editor(page).locator('.cm-content')

async function writeMemo(page: Page, shell: RunningShell, title: string, text: string) {
  await openWorkspace(page, shell.url)
  await page.getByPlaceholder('새 폴더...').fill('회의')
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 메모 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill(title)
  await body(page).click()
  await page.keyboard.type(text)
}

async function headMenu(page: Page, entry: string) {
  await editor(page).getByTitle('복사/검색/이미지/인쇄').click()
  await page.locator('.board-head-menu').getByRole('button', { name: entry }).click()
}

test('a note with an attached image saved as PNG through the save dialog', async ({ page, shell, savedPng }) => {
  const errors = collectPageErrors(page)
  await writeMemo(page, shell, '회의: 결과', '결정 사항\n- 배포는 목요일\n')
  await pasteScreenshot(body(page))
  await expect(body(page)).not.toContainText('이미지 업로드 중')
  await expect(body(page).locator('img.cm-md-image')).toHaveCount(1)
  const areaWidth = await page.evaluate(() => {
    const probe = document.createElement('div')
    probe.className = 'note-shot-area'
    document.body.append(probe)
    const width = probe.getBoundingClientRect().width
    probe.remove()
    return width
  })

  await headMenu(page, '이미지 저장')
  await expect.poll(() => existsSync(savedPng), { timeout: 15_000 }).toBe(true)
  const png = readFileSync(savedPng)
  expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])
  expect(png.toString('ascii', 12, 16)).toBe('IHDR')
  // Captured at twice the area's width; a tainted canvas would have written nothing.
  expect(png.readUInt32BE(16)).toBe(Math.round(areaWidth * 2))
  expect(png.readUInt32BE(20)).toBeGreaterThan(200)
  await expect(editor(page).locator('.board-editor-upload-error')).toHaveCount(0)
  await expect(page.locator('.note-shot-area')).toHaveCount(0)
  expect(errors).toEqual([])
})

test('an infographic becomes a memo linked from its note', async ({ page, shell, fakes: { llm } }) => {
  await shell.invoke('plugin:sql|load', { db: DB })
  const { status } = await shell.invoke('plugin:sql|execute', {
    db: DB,
    query: 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)',
    values: ['task_openai_api_key', 'sk-image-e2e', '2026-01-01T00:00:00.000000'],
  })
  expect(status).toBe(200)
  await writeMemo(page, shell, '분기 계획', '1분기: 출시\n2분기: 확장')
  await headMenu(page, '인포그래픽 변환')
  const dialog = page.locator('.img-gen-modal')
  await dialog.getByText('세로', { exact: true }).click()
  await dialog.getByRole('button', { name: '변환' }).click()
  await expect(dialog.getByText('원본 메모에 연결된 인포그래픽 메모를 만들었습니다.')).toBeVisible({ timeout: 15_000 })
  await expect(dialog.getByAltText('생성된 인포그래픽 미리보기')).toBeVisible()

  expect(llm.images).toHaveLength(1)
  expect(llm.images[0].headers.authorization).toBe('Bearer sk-image-e2e')
  expect(llm.images[0].body).toMatchObject({ model: 'gpt-image-2', size: '1024x1536', quality: 'high' })
  expect(llm.images[0].body.prompt).toContain('제목: 분기 계획\n본문:\n1분기: 출시\n2분기: 확장')
  const readMemos = () => selectRows<{ id: number; title: string; content: string }>(shell, 'SELECT id, title, content FROM project_items ORDER BY id')
  // The open note's title reaches the database with its editor's auto-save, which may come after the new memo.
  await expect.poll(async () => (await readMemos()).map((memo) => memo.title)).toEqual(['분기 계획', '분기 계획 인포그래픽'])
  const memos = await readMemos()
  expect(memos[1].content).toMatch(/^!\[분기 계획 인포그래픽\.png\]\(\/attachments\/\d{4}-\d{2}\/[0-9a-f]{16}\.png\)$/)
  expect(await selectRows(shell, 'SELECT from_item_id, to_item_id FROM project_item_deps')).toEqual([{ from_item_id: memos[0].id, to_item_id: memos[1].id }])
  await dialog.locator('.task-save-btn', { hasText: '닫기' }).click()
  await expect(dialog).toHaveCount(0)
  expect(await page.evaluate(() => localStorage.getItem('img_gen_orientation'))).toBe('portrait')
})
