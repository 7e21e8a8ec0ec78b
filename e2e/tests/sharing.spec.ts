import { readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { makeJwt, startFakeShareServer, type FakeShareServer } from '../../fakes/index'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, selectRows } from '../support/workspace'

const DB = 'sqlite:lumora-note.db'

const test = base.extend<{ shares: FakeShareServer }>({
  shares: async ({}, use) => {
    const shares = await startFakeShareServer()
    shares.users.push('kim', 'lee', 'park')
    await use(shares)
    await shares.server.close()
  },
})

/// A shell whose stored company login is the user's, speaking to the fake as its server.
async function signInAs(shell: RunningShell, shares: FakeShareServer, userId: string) {
  await shell.invoke('plugin:sql|load', { db: DB })
  const settings = [
    ['server_url', shares.server.origin],
    ['qor_login_id', userId],
    ['qor_auth_token', makeJwt({ sub: userId, exp: Math.floor(Date.now() / 1000) + 3600 })],
  ]
  for (const [key, value] of settings) {
    await shell.invoke('plugin:sql|execute', { db: DB, query: 'INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)', values: [key, value, '2026-01-01T00:00:00.000000'] })
  }
}

const editor = (page: Page) => page.locator('.board-card-editor')
const body = (page: Page) => editor(page).locator('.cm-content')

/// Pastes a small PNG drawn in the page into the memo body, as a screenshot from the clipboard would.
async function pasteScreenshot(page: Page, colour: string) {
  await body(page).evaluate(async (target, fill) => {
    const canvas = document.createElement('canvas')
    canvas.width = 20
    canvas.height = 10
    const context = canvas.getContext('2d')!
    context.fillStyle = fill
    context.fillRect(0, 0, 20, 10)
    const blob = await new Promise<Blob>((resolve) => canvas.toBlob((png) => resolve(png!), 'image/png'))
    const data = new DataTransfer()
    data.items.add(new File([blob], `${fill}.png`, { type: 'image/png' }))
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
  }, colour)
  await expect(body(page)).not.toContainText('이미지 업로드 중')
}

async function storedContent(shell: RunningShell): Promise<string> {
  return (await selectRows<{ content: string }>(shell, 'SELECT content FROM project_items ORDER BY id DESC LIMIT 1'))[0]?.content ?? ''
}

test('a memo with two images shared with two colleagues, edited, read by one and cancelled for that one', async ({ page, shell, shares }) => {
  test.setTimeout(120_000)
  const errors = collectPageErrors(page)
  await signInAs(shell, shares, 'kim')
  await openWorkspace(page, shell.url)
  await page.getByPlaceholder('새 폴더...').fill('회의')
  await page.getByPlaceholder('새 폴더...').press('Enter')
  await page.getByTitle('새 메모 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill('주간 회의')
  await body(page).click()
  await page.keyboard.type('안건 ')
  await pasteScreenshot(page, 'red')
  await pasteScreenshot(page, 'blue')
  await expect.poll(() => storedContent(shell), { timeout: 5000 }).toMatch(/^안건 (!\[[^\]]*\]\(\/attachments\/[^)]+\)){2}$/)

  // Share from the editor's head menu with two colleagues found by search.
  await editor(page).getByTitle('복사/검색/이미지/인쇄').click()
  await page.getByRole('button', { name: '공유하기' }).click()
  const dialog = page.getByRole('dialog', { name: '메모 공유' })
  await expect(dialog.getByText('본문과 첨부 이미지가 암호화 없이 서버에 저장되며', { exact: false })).toBeVisible()
  for (const id of ['lee', 'park']) {
    await dialog.getByPlaceholder('아이디 검색').fill(id)
    await expect(dialog.locator('.share-result-row').first()).toHaveText(id)
    await dialog.getByPlaceholder('아이디 검색').press('Enter')
  }
  await dialog.getByRole('button', { name: '2명에게 공유' }).click()
  await expect(dialog).toBeHidden()
  await expect(editor(page).locator('.board-editor-notice')).toHaveText('2명에게 공유했습니다')
  await expect(editor(page).locator('.board-share-badge.head')).toHaveText('공유 중 · 2명')

  const [first] = shares.uploads
  const vault = path.join(shell.dataDir, 'vault')
  const linked = [...(await storedContent(shell)).matchAll(/\((\/attachments\/[^)]+)\)/g)].map((match) => match[1].slice(1))
  expect(first.toUserIds).toEqual(['lee', 'park'])
  expect(first.files.map((file) => file.bytes)).toEqual(linked.map((rel) => readFileSync(path.join(vault, rel))))

  // An edit goes to the server again when the editor closes; the card keeps its share mark.
  await body(page).click()
  await page.keyboard.press('End')
  await page.keyboard.type(' 끝')
  await editor(page).getByTitle('닫기').click()
  await expect.poll(() => shares.uploads.length, { timeout: 10_000 }).toBe(2)
  expect(shares.uploads[1].body).toMatch(/ 끝$/)
  expect(shares.uploads[1].toUserIds).toEqual(['lee', 'park'])
  await expect(page.locator('.board-card .board-share-badge.card')).toHaveAttribute('title', 'lee, park에게 공유 중')

  // The recipient signs in on this machine and reads it with both images from the server.
  await signInAs(shell, shares, 'lee')
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: '공유 메모', exact: true }).click()
  await page.getByRole('button', { name: /^kim/ }).click()
  await page.getByText('주간 회의').click()
  const shown = page.locator('.share-md')
  await expect(shown).toContainText('끝')
  const sources = await shown.locator('img').evaluateAll((images) => images.map((image) => image.getAttribute('src')))
  expect(sources).toEqual(first.files.map((file) => `${shares.server.origin}/api/shares/s1/files/${file.name}`))
  for (const [index, source] of sources.entries()) {
    expect(Buffer.from(await (await fetch(source!)).arrayBuffer())).toEqual(first.files[index].bytes)
  }

  // The sender cancels the share for that colleague only, and it leaves the colleague's list.
  await signInAs(shell, shares, 'kim')
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: '공유 메모', exact: true }).click()
  await page.locator('.share-row', { hasText: '주간 회의' }).click()
  await page.getByTitle('lee 공유 취소').click()
  await page.locator('.task-confirm-btn.danger').click()
  await expect(page.locator('.share-recipients .share-chip')).toHaveText(['park'])
  expect(shares.shares.get('s1')!.toUserIds).toEqual(['park'])
  await signInAs(shell, shares, 'lee')
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: '공유 메모', exact: true }).click()
  await expect(page.getByText('받은 메모가 없습니다.')).toBeVisible()

  // The fake serves images over plain HTTP, which the page's policy does not load (the real server is HTTPS).
  expect(errors.filter((error) => !error.includes('Content Security Policy'))).toEqual([])
})
