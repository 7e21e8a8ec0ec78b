import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { collectPageErrors, expect, freePort, startShell, test } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const panel = (page: Page) => page.locator('.task-todo-panel')
const openTitles = (page: Page) => panel(page).locator('.task-todo-body > .task-todo-row .task-todo-title')

async function addTodo(page: Page, submit: string, title: string, due: string, detail = '') {
  const form = panel(page).locator('.task-todo-form')
  await form.getByPlaceholder('제목').fill(title)
  if (detail) await form.getByPlaceholder('상세내용').fill(detail)
  await form.getByRole('button', { name: due, exact: true }).click()
  await form.getByRole('button', { name: submit, exact: true }).click()
  await expect(form).toHaveCount(0)
}

test('inbox todos and a folder of todo cards are worked through in the panel and survive a restart', async ({ page }) => {
  const home = mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'))
  const env = { ORVANE_PORT: String(await freePort()) }
  let shell = await startShell({ env }, home)
  try {
    const errors = collectPageErrors(page)
    await openWorkspace(page, shell.url)
    const newFolder = page.getByPlaceholder('새 폴더...')
    await newFolder.fill('업무')
    await newFolder.press('Enter')

    await page.locator('.task-header-todo').click()
    await expect(panel(page)).toHaveClass(/open/)
    await expect(panel(page).locator('.task-todo-folder-select')).toHaveText('기본 할일')
    await expect(panel(page).getByText('남은 할일이 없습니다.')).toBeVisible()
    for (const [title, due] of [['우유 사기', '오늘'], ['보고서 쓰기', '내일'], ['은행 가기', '없음']]) {
      await panel(page).getByRole('button', { name: '할일 추가' }).click()
      await addTodo(page, '추가', title, due)
    }
    await expect(openTitles(page)).toHaveText(['우유 사기', '보고서 쓰기', '은행 가기'])
    await expect(panel(page).locator('.task-todo-due')).toHaveCount(2)
    await expect(panel(page).locator('.task-todo-due.overdue')).toHaveCount(0)

    for (const title of ['우유 사기', '은행 가기']) {
      await panel(page).locator('.task-todo-body > .task-todo-row', { hasText: title }).getByRole('button', { name: '완료' }).click()
      await expect(openTitles(page).filter({ hasText: title })).toHaveCount(0)
    }
    await expect(panel(page).getByRole('button', { name: '완료됨 (2)' })).toBeVisible()

    // The folder has no todos yet, so it is reached through the picker.
    await panel(page).locator('.task-todo-folder-select').click()
    await panel(page).getByRole('button', { name: '다른 폴더…' }).click()
    await panel(page).getByPlaceholder('폴더 검색').fill('업')
    await panel(page).locator('.task-todo-picker').getByRole('button', { name: '업무' }).click()
    await expect(panel(page).locator('.task-todo-folder-select')).toHaveText('업무')
    await panel(page).getByRole('button', { name: '할일카드 추가' }).click()
    await addTodo(page, '카드 추가', '출시 준비', '없음', '테스트 돌리기')
    const card = panel(page).locator('.task-todo-card', { hasText: '출시 준비' })
    await card.locator('.task-todo-entry').getByRole('button', { name: '완료' }).click()
    // Its only entry ticked, the card moves to the done section.
    await expect(panel(page).getByText('이 폴더에 남은 할일 카드가 없습니다.')).toBeVisible()
    await panel(page).getByRole('button', { name: '완료됨 (1)' }).click()
    await card.getByRole('button', { name: '항목 추가' }).click()
    await addTodo(page, '추가', '문서 정리', '오늘')
    await expect(panel(page).locator('.task-todo-done')).toHaveCount(0)
    await expect(card.locator('.task-todo-entry .task-todo-title')).toHaveText(['문서 정리', '테스트 돌리기'])
    expect(errors).toEqual([])

    await shell.stop()
    shell = await startShell({ env }, home)
    // Same origin, new token: only a full load (not a fragment change) reaches the new shell.
    await page.goto('about:blank')
    await openWorkspace(page, shell.url)
    await page.locator('.task-header-todo').click()
    await expect(panel(page).locator('.task-todo-folder-select')).toHaveText('업무')
    await expect(card.locator('.task-todo-entry.done, .task-todo-entry .task-todo-row.done')).toHaveCount(1)
    await expect(card.locator('.task-todo-entry .task-todo-title')).toHaveText(['문서 정리', '테스트 돌리기'])
    await panel(page).locator('.task-todo-folder-select').click()
    await panel(page).locator('.task-todo-folder-menu').getByRole('button', { name: '기본 할일' }).click()
    await expect(openTitles(page)).toHaveText(['보고서 쓰기'])
    await expect(panel(page).getByRole('button', { name: '완료됨 (2)' })).toBeVisible()

    await page.keyboard.press('Escape')
    await expect(panel(page)).not.toHaveClass(/open/)
  } finally {
    await shell.stop()
    rmSync(home, { recursive: true, force: true })
  }
})
