import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { collectPageErrors, expect, startShell, test, type RunningShell } from '../support/shell'

const DB = 'sqlite:lumora-note.db'
const editor = (page: Page) => page.locator('.board-card-editor')
const body = (page: Page) => editor(page).locator('.cm-content')

async function openWorkspace(page: Page, url: string) {
  await page.goto(url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await expect(page.getByRole('heading', { name: '홈' })).toBeVisible()
}

async function openFolderWithNewMemo(page: Page, folder: string) {
  await page.getByPlaceholder('새 폴더...').fill(folder)
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 메모 카드 추가').click()
  await expect(editor(page).locator('.task-detail-title')).toBeFocused()
}

async function storedCard(shell: RunningShell): Promise<{ title: string; content: string; uid: string } | undefined> {
  await shell.invoke('plugin:sql|load', { db: DB })
  const { body: rows } = await shell.invoke('plugin:sql|select', {
    db: DB,
    query: 'SELECT title, content, uid FROM project_items ORDER BY id DESC LIMIT 1',
    values: [],
  })
  return (rows as { title: string; content: string; uid: string }[])[0]
}

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name)
    return statSync(full).isDirectory() ? filesUnder(full) : [full]
  })
}

/// Pastes a small PNG drawn in the page into the memo body, as a screenshot from the clipboard would.
async function pasteScreenshot(page: Page) {
  await body(page).evaluate(async (target) => {
    const canvas = document.createElement('canvas')
    canvas.width = 40
    canvas.height = 30
    canvas.getContext('2d')!.fillRect(0, 0, 40, 30)
    const blob = await new Promise<Blob>((resolve) => canvas.toBlob((png) => resolve(png!), 'image/png'))
    const data = new DataTransfer()
    data.items.add(new File([blob], 'screenshot.png', { type: 'image/png' }))
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
  })
}

test('a memo with a pasted screenshot, closed and reopened after a restart, and typing that was never closed', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await openFolderWithNewMemo(page, '여행')
  await editor(page).locator('.task-detail-title').fill('부산 여행')
  await body(page).click()
  await page.keyboard.type('첫 줄')
  await pasteScreenshot(page)
  await expect(body(page)).not.toContainText('이미지 업로드 중')
  await expect.poll(async () => (await storedCard(shell))?.content ?? '', { timeout: 5000 }).toMatch(/^첫 줄!\[.*\]\(.+\)$/)
  await editor(page).getByTitle('닫기').click()
  await expect(editor(page)).toHaveCount(0)
  const attachments = filesUnder(path.join(shell.dataDir, 'vault', 'attachments'))
  expect(attachments.some((file) => file.endsWith('.png'))).toBe(true)

  // Reopened, the memo takes more typing that only the autosave stores before the shell stops.
  await page.locator('.board-card', { hasText: '부산 여행' }).click()
  await body(page).click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(' 끝')
  await expect.poll(async () => (await storedCard(shell))?.content ?? '', { timeout: 5000 }).toMatch(/ 끝$/)
  expect(errors).toEqual([])

  await shell.stop()
  const again = await startShell({}, shell.home)
  try {
    await openWorkspace(page, again.url)
    await page.locator('.task-project-row', { hasText: '여행' }).click()
    await page.locator('.board-card', { hasText: '부산 여행' }).click()
    await expect(editor(page).locator('.task-detail-title')).toHaveValue('부산 여행')
    await expect(body(page)).toContainText('첫 줄')
    await expect(body(page)).toContainText('끝')
    await expect(editor(page).getByRole('img', { name: 'screenshot.png' })).toBeVisible()
  } finally {
    await again.stop()
  }
})

test('an outside edit of the card file while its editor is open is shown and not overwritten', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await openFolderWithNewMemo(page, '공유')
  await editor(page).locator('.task-detail-title').fill('회의')
  await body(page).click()
  await page.keyboard.type('내가 쓴 내용')
  await expect.poll(async () => (await storedCard(shell))?.content, { timeout: 5000 }).toBe('내가 쓴 내용')

  const { uid } = (await storedCard(shell))!
  const file = filesUnder(path.join(shell.dataDir, 'vault', 'notes')).find((name) => name.endsWith(`.${uid}.md`))!
  await expect.poll(() => readFileSync(file, 'utf8')).toContain('내가 쓴 내용')
  // The page ignores changes of a file it wrote itself for a few seconds; an outside edit comes later.
  await page.waitForTimeout(3500)
  const newer = new Date(Date.now() + 60_000).toISOString().replace('Z', '+00:00')
  writeFileSync(file, readFileSync(file, 'utf8').replace(/^updated: .*$/m, `updated: ${newer}`).replace('내가 쓴 내용', '밖에서 고친 내용'))

  await expect.poll(async () => (await storedCard(shell))?.content, { timeout: 5000 }).toBe('밖에서 고친 내용')
  await expect(body(page)).toHaveText('밖에서 고친 내용', { timeout: 10_000 })
  // Typing on in the same editor keeps the outside change.
  await editor(page).locator('.task-detail-title').press('End')
  await editor(page).locator('.task-detail-title').pressSequentially(' 메모')
  await expect.poll(async () => await storedCard(shell), { timeout: 5000 }).toMatchObject({ title: '회의 메모', content: '밖에서 고친 내용' })
  await editor(page).getByTitle('닫기').click()
  await expect(editor(page)).toHaveCount(0)
  expect((await storedCard(shell))?.content).toBe('밖에서 고친 내용')
  expect(errors).toEqual([])
})
