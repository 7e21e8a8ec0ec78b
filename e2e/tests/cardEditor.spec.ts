import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { SELF_WRITE_TTL_MS } from '../../web/src/data/vaultBridge'
import { collectPageErrors, expect, startShell, test, type RunningShell } from '../support/shell'
import { createFolder, openWorkspace, pasteScreenshot, selectRows } from '../support/workspace'

const editor = (page: Page) => page.locator('.board-card-editor')
const body = (page: Page) => editor(page).locator('.cm-content')

/// Creates the folder, a memo in it, and types the memo's title and first text.
async function writeNewMemo(page: Page, url: string, folder: string, title: string, text: string) {
  await openWorkspace(page, url)
  await page.getByPlaceholder('새 폴더...').fill(folder)
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 메모 카드 추가').click()
  await expect(editor(page).locator('.task-detail-title')).toBeFocused()
  await editor(page).locator('.task-detail-title').fill(title)
  await body(page).click()
  await page.keyboard.type(text)
}

async function cardCount(shell: RunningShell): Promise<number> {
  return (await selectRows<{ n: number }>(shell, 'SELECT COUNT(*) AS n FROM project_items'))[0].n
}

async function storedCard(shell: RunningShell): Promise<{ title: string; content: string; uid: string } | undefined> {
  return (await selectRows<{ title: string; content: string; uid: string }>(shell, 'SELECT title, content, uid FROM project_items ORDER BY id DESC LIMIT 1'))[0]
}

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name)
    return statSync(full).isDirectory() ? filesUnder(full) : [full]
  })
}

test('a memo with a pasted screenshot, closed and reopened after a restart, and typing that was never closed', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await writeNewMemo(page, shell.url, '여행', '부산 여행', '첫 줄')
  await pasteScreenshot(body(page))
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
    // The page comes back at the same address, so its folder reopens the card it showed last.
    await page.locator('.task-project-row', { hasText: '여행' }).click()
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
  await writeNewMemo(page, shell.url, '공유', '회의', '내가 쓴 내용')
  await expect.poll(async () => (await storedCard(shell))?.content, { timeout: 5000 }).toBe('내가 쓴 내용')

  const { uid } = (await storedCard(shell))!
  // The file is renamed once the title is saved, so it is looked up again until it holds the text.
  const cardFile = () => filesUnder(path.join(shell.dataDir, 'vault', 'notes')).find((name) => name.endsWith(`.${uid}.md`))
  await expect.poll(() => {
    const found = cardFile()
    return found && existsSync(found) ? readFileSync(found, 'utf8') : ''
  }, { timeout: 5000 }).toContain('내가 쓴 내용')
  const file = cardFile()!
  // The page takes changes of a file it wrote itself for its own echo for a while; an outside edit
  // comes once the file has gone unwritten for longer than that, with room for a write of the page
  // still on its way.
  await expect.poll(() => Date.now() - statSync(file).mtimeMs, {
    message: 'the card file to stay unwritten past the self-write window',
    timeout: 30_000,
  }).toBeGreaterThan(SELF_WRITE_TTL_MS + 500)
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

test('a todo\'s entries are added, reordered by their grips and given due dates', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await page.getByPlaceholder('새 폴더...').fill('할 일')
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 할 일 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill('장보기')
  const add = editor(page).getByPlaceholder('할 일 추가... (Enter: 추가, Shift+Enter: 줄바꿈)')
  for (const text of ['우유', '빵', '달걀']) {
    await add.fill(text)
    await add.press('Enter')
  }
  const texts = () => editor(page).locator('.board-editor-check-text').evaluateAll((areas) => areas.map((area) => (area as HTMLTextAreaElement).value))
  await expect.poll(texts).toEqual(['달걀', '빵', '우유'])

  const rows = editor(page).locator('.board-editor-check-row')
  const grip = (await rows.nth(0).locator('.board-editor-check-grip').boundingBox())!
  const last = (await rows.nth(2).boundingBox())!
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2)
  await page.mouse.down()
  await page.mouse.move(grip.x + grip.width / 2, last.y + last.height - 2, { steps: 5 })
  await page.mouse.up()
  await expect.poll(texts).toEqual(['빵', '우유', '달걀'])

  await rows.nth(1).locator('.board-editor-check-due').fill('2027-03-02')
  await rows.nth(0).locator('input[type=checkbox]').check()
  await editor(page).getByTitle('닫기').click()
  await expect(editor(page)).toHaveCount(0)
  const stored = (await storedCard(shell))!
  expect(stored.title).toBe('장보기')
  expect(stored.content).toMatch(/^- \[x\] 빵 <!--created:[^>]+--> <!--done:[^>]+-->\n- \[ \] 우유 <!--due:2027-03-02--> <!--created:[^>]+-->\n- \[ \] 달걀 <!--created:[^>]+-->$/)
  expect(errors).toEqual([])
})

test('a new card left blank is gone once its folder is left', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  for (const name of ['하나', '둘']) {
    await page.getByPlaceholder('새 폴더...').fill(name)
    await page.getByPlaceholder('새 폴더...').press('Enter')
    await expect(page.locator('.task-project-row', { hasText: name })).toHaveClass(/selected/)
  }
  await page.locator('.task-project-row', { hasText: '하나' }).click()
  await page.getByTitle('새 메모 카드 추가').click()
  await expect(editor(page)).toHaveCount(1)
  await expect.poll(() => cardCount(shell)).toBe(1)
  await page.locator('.task-project-row', { hasText: '둘' }).click()
  await expect.poll(() => cardCount(shell)).toBe(0)
  await page.locator('.task-project-row', { hasText: '하나' }).click()
  await expect(page.locator('.board-card')).toHaveCount(0)
  expect(errors).toEqual([])
})

test('new cards left blank when the page goes are gone at the next start; a titled one stays', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await createFolder(page, '하나')
  await page.getByTitle('새 메모 카드 추가').click()
  await expect(editor(page)).toHaveCount(1)
  await editor(page).locator('.task-detail-title').fill('남길 메모')
  await expect.poll(async () => (await storedCard(shell))?.title, { timeout: 5000 }).toBe('남길 메모')
  await page.getByTitle('새 할 일 카드 추가').click()
  await expect(editor(page)).toHaveCount(2)
  await expect.poll(() => cardCount(shell)).toBe(2)

  // The page is reloaded with both editors open: no close ever ran for either.
  await openWorkspace(page, shell.url)
  await expect(page.locator('.home-empty', { hasText: '남은 할일이 없습니다.' })).toBeVisible()
  await expect(page.getByText('(제목 없음)')).toHaveCount(0)
  await page.locator('.task-project-row', { hasText: '하나' }).click()
  await expect(page.locator('.board-card')).toHaveCount(1)
  await expect(page.locator('.board-card')).toContainText('남길 메모')
  expect(await cardCount(shell)).toBe(1)
  expect(errors).toEqual([])
})
