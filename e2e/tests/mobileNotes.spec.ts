import type { Locator, Page } from '@playwright/test'
import { openPhone, screenTitle, tabBar } from '../support/phone'
import { expect, test } from '../support/shell'
import { selectRows } from '../support/workspace'

const back = (page: Page) => page.locator('.mobile-stack-layer header').getByRole('button', { name: '뒤로' }).tap()
const folderRow = (page: Page, name: string) => page.locator('li[data-folder-id]', { has: page.locator('.mobile-row-title', { hasText: name }) })

async function addFolder(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: '폴더 추가' }).tap()
  const field = page.getByPlaceholder('새 폴더 이름')
  await field.fill(name)
  await field.press('Enter')
  await expect(folderRow(page, name)).toBeVisible()
}

/// Holds the handle still past the long press, then drags it to the point and lets go.
async function longPressDrag(page: Page, handle: Locator, to: { x: number; y: number }): Promise<void> {
  const box = (await handle.boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
  await page.mouse.down()
  await expect(page.locator('.mobile-drag-src')).toHaveCount(1)
  await page.mouse.move(to.x, to.y, { steps: 6 })
  await page.mouse.up()
}

test('a new user moves a folder into another by long press, and the tree keeps it after a reload', async ({ browser, shell }) => {
  const { page, errors } = await openPhone(browser, shell)
  await tabBar(page).getByRole('button', { name: '폴더' }).tap()
  await addFolder(page, '여행')
  await addFolder(page, '업무')
  await page.getByRole('button', { name: '순서 변경' }).tap()
  const target = (await folderRow(page, '여행').boundingBox())!
  await longPressDrag(page, folderRow(page, '업무').locator('.mobile-folder-handle'), { x: target.x + 100, y: target.y + target.height / 2 })
  await expect(page.locator('.mobile-drag-src')).toHaveCount(0)

  const nested = async () =>
    selectRows<{ name: string }>(shell, 'SELECT c.name FROM projects c JOIN projects p ON p.id = c.parent_id WHERE p.name = ?', ['여행'])
  await expect.poll(nested).toEqual([{ name: '업무' }])
  await expect(folderRow(page, '업무')).toHaveAttribute('data-parent-id', /^\d+$/)
  await page.reload()
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await tabBar(page).getByRole('button', { name: '폴더' }).tap()
  const childPad = await folderRow(page, '업무').locator('.mobile-folder-row').evaluate((row) => getComputedStyle(row).paddingLeft)
  expect(childPad).toBe('32px')
  expect(errors).toEqual([])
  await page.context().close()
})

test('a memo written on the phone is saved on back and reads the same when opened again', async ({ browser, shell }) => {
  const { page, errors } = await openPhone(browser, shell)
  await tabBar(page).getByRole('button', { name: '폴더' }).tap()
  await addFolder(page, '일기')
  await folderRow(page, '일기').locator('.mobile-folder-row').tap()
  await expect(screenTitle(page)).toHaveText('일기')
  await page.getByRole('button', { name: '메모 추가' }).tap()
  await expect(screenTitle(page)).toHaveText('메모')
  await expect(page.getByPlaceholder('제목')).toBeFocused()
  await page.getByPlaceholder('제목').fill('바다')
  await page.getByPlaceholder('내용 (마크다운 지원)').fill('**파도**가 높았다')
  await back(page)

  await expect(screenTitle(page)).toHaveText('일기')
  const row = page.locator('.mobile-item-row', { hasText: '바다' })
  await expect(row.locator('.mobile-row-sub')).toHaveText('**파도**가 높았다')
  await expect
    .poll(() => selectRows(shell, 'SELECT title, content FROM project_items WHERE title = ?', ['바다']))
    .toEqual([{ title: '바다', content: '**파도**가 높았다' }])
  await row.tap()
  await expect(page.locator('.mobile-detail h2')).toHaveText('바다')
  await expect(page.locator('.mobile-detail .md-body strong')).toHaveText('파도')
  expect(errors).toEqual([])
  await page.context().close()
})

test('a new todo gets an entry from the add field on back, and an untouched new memo leaves nothing behind', async ({ browser, shell }) => {
  const { page, errors } = await openPhone(browser, shell)
  await tabBar(page).getByRole('button', { name: '폴더' }).tap()
  await addFolder(page, '집안일')
  await folderRow(page, '집안일').locator('.mobile-folder-row').tap()

  await page.getByRole('button', { name: '메모 추가' }).tap()
  await expect(screenTitle(page)).toHaveText('메모')
  await back(page)
  await expect(page.locator('.mobile-empty')).toHaveText('항목이 없습니다')

  await page.getByRole('button', { name: '할일 추가' }).tap()
  await expect(screenTitle(page)).toHaveText('할일')
  const add = page.getByPlaceholder('할 일 추가... (Enter)')
  await expect(add).toBeFocused()
  await add.fill('분리수거')
  await back(page)
  const row = page.locator('.mobile-item-row.todo')
  await expect(row.locator('.mobile-row-title')).toHaveText('분리수거')
  await expect(row.locator('.mobile-todo-progress')).toHaveText('0/1')
  await expect.poll(() => selectRows(shell, "SELECT kind FROM project_items WHERE kind IN ('memo', 'todo')")).toEqual([{ kind: 'todo' }])
  expect(errors).toEqual([])
  await page.context().close()
})
