import type { Locator, Page } from '@playwright/test'
import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { collectPageErrors, expect, startShell, test } from '../support/shell'
import { NEST_HOVER_MS } from '../../web/src/ui/sidebar/useFolderDrag'
import { createFolder, openWorkspace } from '../support/workspace'

const sidebar = (page: Page) => page.locator('.task-sidebar')
const row = (page: Page, name: string) => sidebar(page).locator('.task-project-row', { hasText: name })
const newFolderInput = (page: Page) => page.getByPlaceholder('새 폴더...')

/// The tree as the sidebar shows it: one name per row, indented by depth, "(접힘)" after a collapsed folder.
async function treeText(page: Page): Promise<string> {
  return sidebar(page).evaluate((aside) => {
    const lines: string[] = []
    const walk = (list: Element, depth: number) => {
      for (const child of list.children) {
        if (child.classList.contains('task-project-row')) {
          const name = child.querySelector('.task-project-name')!.textContent
          const next = child.nextElementSibling
          const folded = next?.classList.contains('task-subfolder-collapse') && next.classList.contains('collapsed')
          lines.push(`${'  '.repeat(depth)}${name}${folded ? ' (접힘)' : ''}`)
        } else if (child.classList.contains('task-subfolder-collapse')) {
          walk(child.querySelector('.task-subfolder-list')!, depth + 1)
        }
      }
    }
    walk(aside.querySelector('.task-project-list')!, 0)
    return lines.join('\n')
  })
}

/// Drags one row over another with the browser's drag and drop. To nest, it rests there until the
/// target row shows it takes the folder; `past-nest-delay` rests until the page's own nest delay has
/// run out and been drawn, for a target that must not.
async function dragRow(page: Page, source: Locator, target: Locator, part: 'upper' | 'lower',
  drop: 'line' | 'nest' | 'past-nest-delay' = 'line') {
  const from = (await source.boundingBox())!
  const to = (await target.boundingBox())!
  const y = part === 'upper' ? to.y + 3 : to.y + to.height - 3
  await page.mouse.move(from.x + 20, from.y + from.height / 2)
  await page.mouse.down()
  await page.mouse.move(from.x + 24, from.y + from.height / 2 + 4, { steps: 2 })
  await page.mouse.move(to.x + 30, y, { steps: 5 })
  if (drop === 'nest') await expect(target).toHaveClass(/nest-target/)
  if (drop === 'past-nest-delay') await nestDelayRunOut(page)
  if (drop !== 'line') await page.mouse.move(to.x + 32, y)
  await page.mouse.up()
}

/// Resolves once a page timer started now, as long as the nest delay, has fired and a frame has been
/// drawn after it: timers of one length fire in the order they were set, so a nest timer the hover
/// started before it has fired by then and its row redrawn.
async function nestDelayRunOut(page: Page) {
  await page.evaluate((delay) => new Promise<void>((resolve) => setTimeout(() => requestAnimationFrame(() => resolve()), delay)), NEST_HOVER_MS)
}

test('folders are created, nested and reordered by dragging, and the tree survives a restart', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)

  await createFolder(page, '업무')
  // The emoji goes in at the caret, and the input keeps the focus.
  await newFolderInput(page).fill('여행')
  await page.getByRole('button', { name: '이모지 삽입', exact: true }).click()
  await page.locator('.emoji-picker-cell', { hasText: '🚀' }).click()
  await expect(newFolderInput(page)).toBeFocused()
  await newFolderInput(page).press('Enter')
  await expect(row(page, '여행🚀')).toHaveClass(/selected/)
  await expect(row(page, '여행🚀').locator('.emoji-in-text')).toHaveText('🚀')
  await page.keyboard.press('Escape')
  await createFolder(page, '개인')
  expect(await treeText(page)).toBe('업무\n여행🚀\n개인')

  // Resting over a row for a second makes it a nest target.
  await dragRow(page, row(page, '개인'), row(page, '업무'), 'upper', 'nest')
  await expect.poll(() => treeText(page)).toBe('업무\n  개인\n여행🚀')

  // A drop in the upper half of a row puts the folder before it.
  await dragRow(page, row(page, '여행🚀'), row(page, '업무'), 'upper')
  await expect.poll(() => treeText(page)).toBe('여행🚀\n업무\n  개인')

  // A folder cannot be dropped into its own subtree.
  await dragRow(page, row(page, '업무'), row(page, '개인'), 'lower', 'past-nest-delay')
  await expect.poll(() => treeText(page)).toBe('여행🚀\n업무\n  개인')

  // Clicking the selected parent folds it.
  await row(page, '업무').click()
  await row(page, '업무').click()
  await expect.poll(() => treeText(page)).toBe('여행🚀\n업무 (접힘)\n  개인')

  expect(errors).toEqual([])

  // The old page loses its shell here; only the tree the new start shows counts.
  await shell.stop()
  const again = await startShell({}, shell.home)
  try {
    await openWorkspace(page, again.url)
    await expect.poll(() => treeText(page)).toBe('여행🚀\n업무 (접힘)\n  개인')
  } finally {
    await again.stop()
  }
})

test('a stored folder that no longer exists selects the first folder, and home shows first', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await createFolder(page, '첫째')
  await createFolder(page, '둘째')
  await page.evaluate(() => localStorage.setItem('task_selected_project', '4242'))
  await openWorkspace(page, shell.url.replace(/#.*/, ''))
  await expect(row(page, '첫째')).toHaveClass(/selected/)
  const firstId = await row(page, '첫째').getAttribute('data-project-id')
  expect(await page.evaluate(() => localStorage.getItem('task_selected_project'))).toBe(firstId)
  await row(page, '첫째').click()
  await expect(page.getByTitle('클릭하여 이름 수정')).toHaveText('첫째')
  expect(errors).toEqual([])
})

test('Enter while a Korean syllable is being composed does not create a folder', async ({ page, shell }) => {
  await openWorkspace(page, shell.url)
  const input = newFolderInput(page)
  await input.click()
  await input.evaluate((field: HTMLInputElement) => {
    field.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }))
  })
  await page.keyboard.insertText('회의')
  await input.evaluate((field: HTMLInputElement) => {
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true }))
  })
  await expect(input).toHaveValue('회의')
  await input.evaluate((field: HTMLInputElement) => {
    field.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: '의' }))
  })
  await input.press('Enter')
  await expect(row(page, '회의')).toHaveClass(/selected/)
  // Folders are created in order, so one made at the composing Enter would show by now.
  await expect(sidebar(page).locator('.task-project-row')).toHaveCount(1)
  await expect(input).toHaveValue('')
})

test.describe('with the shell in UTC and the page in Seoul', () => {
  test.use({ timezoneId: 'Asia/Seoul', shellOptions: { env: { TZ: 'UTC' } } })

  test('a folder and a card made in the sidebar and board carry the page\'s time with its offset in their files', async ({ page, shell }) => {
    const errors = collectPageErrors(page)
    await openWorkspace(page, shell.url)
    const before = Date.now()
    await createFolder(page, '시간')
    await page.getByTitle('새 메모 카드 추가').click()
    await page.locator('.board-card-editor .task-detail-title').fill('메모')
    await page.locator('.board-card-editor').getByTitle('닫기').click()
    const notes = path.join(shell.dataDir, 'vault', 'notes')
    const folderDir = () => readdirSync(notes).find((name) => name.startsWith('시간.'))
    const times = (file: string) => {
      const text = readFileSync(file, 'utf8')
      return ['created', 'updated'].map((key) => new RegExp(`^${key}: ['"]?([^'"\\n]+)`, 'm').exec(text)?.[1] ?? '')
    }
    await expect.poll(() => folderDir() !== undefined && readdirSync(path.join(notes, folderDir()!)).some((name) => name.startsWith('메모.')), { timeout: 5000 }).toBe(true)
    const dir = path.join(notes, folderDir()!)
    const files = ['_folder.md', readdirSync(dir).find((name) => name.startsWith('메모.'))!]
    for (const file of files) {
      for (const stamp of times(path.join(dir, file))) {
        expect(stamp, `${file}: ${stamp}`).toMatch(/\+09:00$/)
        const ms = Date.parse(stamp)
        expect(ms, `${file}: ${stamp}`).toBeGreaterThanOrEqual(before - 1000)
        expect(ms, `${file}: ${stamp}`).toBeLessThanOrEqual(Date.now())
      }
    }
    expect(errors).toEqual([])
  })
})
