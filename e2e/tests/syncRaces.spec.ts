// Two real shells with their vault watches sync one account while a user works as a new user would:
// a card edited and deleted from its editor a second later, the first image of a month pasted. The
// deleted card must stay deleted on both, and the image must travel at once, with no error.
import { existsSync, readdirSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { expect, test, type RunningShell } from '../support/shell'
import { closeSettings, type SyncDevice, withSyncedPair } from '../support/syncDevices'
import { createFolder, pasteScreenshot, selectRows } from '../support/workspace'

// The deletion race showed on every try; four tries catch one that shows every other time.
const DELETION_TRIES = 4
// Longer than an own-write mark lives (3 s) and than the flush window's push (1 s) with its echo.
const SETTLE_MS = 6000

const editor = (page: Page) => page.locator('.board-card-editor')
const editorBody = (page: Page) => editor(page).locator('.cm-content')

async function cardOf(shell: RunningShell, title: string): Promise<{ uid: string; content: string } | null> {
  const rows = await selectRows<{ uid: string; content: string }>(shell, 'SELECT uid, content FROM project_items WHERE title = ?', [title])
  return rows[0] ?? null
}

async function hasUid(shell: RunningShell, uid: string): Promise<boolean> {
  return (await selectRows(shell, 'SELECT 1 FROM project_items WHERE uid = ?', [uid])).length > 0
}

/// The vault files of a device whose name carries the uid.
function filesOfUid(device: SyncDevice, uid: string): string[] {
  const root = path.join(device.shell.dataDir, 'vault', 'notes')
  return readdirSync(root, { recursive: true, encoding: 'utf8' }).filter((rel) => rel.endsWith(`.${uid}.md`))
}

test('a card deleted from its editor a second after an edit stays deleted on both devices', async ({ browser }) => {
  test.setTimeout(360_000)
  await withSyncedPair(browser, async (a, b) => {
    await closeSettings(a.page)
    await createFolder(a.page, '경합')
    for (let attempt = 1; attempt <= DELETION_TRIES; attempt++) {
      const title = `지울 카드 ${attempt}`
      await a.page.getByTitle('새 메모 카드 추가').click()
      await editor(a.page).locator('.task-detail-title').fill(title)
      await editorBody(a.page).click()
      await a.page.keyboard.type('처음 쓴 내용')
      await expect.poll(async () => (await cardOf(a.shell, title))?.content.trim()).toBe('처음 쓴 내용')
      await editor(a.page).getByTitle('닫기').click()
      const { uid } = (await cardOf(a.shell, title))!
      // B holds the card, so that the deletion reaches a device with its row and file.
      await expect.poll(() => hasUid(b.shell, uid), { timeout: 20_000, message: `B receives card ${attempt}` }).toBe(true)

      await a.page.locator('.board-card', { hasText: title }).click()
      await editorBody(a.page).click()
      await a.page.keyboard.press('Control+End')
      await a.page.keyboard.type(' 고침')
      await expect.poll(async () => (await cardOf(a.shell, title))?.content.trim()).toBe('처음 쓴 내용 고침')
      await a.page.waitForTimeout(1000)
      await editor(a.page).locator('.board-editor-delete').click()
      await a.page.locator('.task-confirm-btn.danger').click()
      await expect(editor(a.page)).toHaveCount(0)

      for (const device of [a, b]) {
        await expect.poll(() => hasUid(device.shell, uid), { timeout: 20_000, message: `card ${attempt} goes on both` }).toBe(false)
      }
      await a.page.waitForTimeout(SETTLE_MS)
      for (const [name, device] of [['A', a], ['B', b]] as const) {
        expect(await hasUid(device.shell, uid), `card ${attempt} stays deleted on ${name}`).toBe(false)
        expect(filesOfUid(device, uid), `no file of card ${attempt} on ${name}`).toEqual([])
      }
    }
  })
})

test('the first image of a month travels with its card at once, and neither device shows an error', async ({ browser }) => {
  test.setTimeout(180_000)
  await withSyncedPair(browser, async (a, b) => {
    await closeSettings(a.page)
    await createFolder(a.page, '사진')
    await a.page.getByTitle('새 메모 카드 추가').click()
    await editor(a.page).locator('.task-detail-title').fill('첫 사진')
    await editorBody(a.page).click()
    await a.page.keyboard.type('이번 달 첫 이미지')
    await pasteScreenshot(editorBody(a.page))
    await expect(editorBody(a.page)).not.toContainText('이미지 업로드 중')
    await expect.poll(async () => (await cardOf(a.shell, '첫 사진'))?.content ?? '').toMatch(/!\[.*\]\(\/attachments\/\d{4}-\d{2}\/[0-9a-f]{16}\.png\)/)
    // Closing the editor pushes at once; the new month folder is among the paths the watcher reported.
    await editor(a.page).getByTitle('닫기').click()
    const image = /\((\/attachments\/[^)]+)\)/.exec((await cardOf(a.shell, '첫 사진'))!.content)![1]
    await expect.poll(async () => (await cardOf(b.shell, '첫 사진'))?.content ?? '', { timeout: 20_000, message: 'B receives the card' }).toContain(image)
    await expect.poll(() => existsSync(path.join(b.shell.dataDir, 'vault', ...image.split('/'))), { timeout: 20_000, message: 'B receives the image' }).toBe(true)

    // B's own watcher reports the month folder its pull made; its push of that event comes 30 s later.
    await b.page.waitForTimeout(32_000)
    await expect(b.page.getByTestId('sync-status')).toContainText('실시간 연결됨')
    await expect(b.page.locator('.sync-section .web-access-error')).toHaveCount(0)
  })
})
