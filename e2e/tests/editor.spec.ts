import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { openEditor } from '../support/editorHarness'
import { collectPageErrors, test as base, expect, startShell, type RunningShell } from '../support/shell'

// The harness is injected into the shell's own page, whose policy admits no injected script.
base.use({ bypassCSP: true })

// A shell whose opener logs addresses, with one attachment image in its vault.
const test = base.extend<{ app: { shell: RunningShell; opened: () => string[] } }>({
  app: async ({}, use) => {
    const folder = mkdtempSync(path.join(tmpdir(), 'orvane-editor-'))
    const log = path.join(folder, 'opened.log')
    const shell = await startShell({ env: { ORVANE_OPENER_LOG: log } })
    const month = path.join(shell.dataDir, 'vault/attachments/2025-01')
    mkdirSync(month, { recursive: true })
    const pixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='
    writeFileSync(path.join(month, 'cat.png'), Buffer.from(pixel, 'base64'))
    await use({ shell, opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []) })
    await shell.stop()
    rmSync(shell.home, { recursive: true, force: true })
    rmSync(folder, { recursive: true, force: true })
  },
})

const IMAGE = '![cat](/attachments/2025-01/cat.png)'
const doc = (page: Page) => page.evaluate(() => window.editorHarness.view().state.doc.toString())
const selection = (page: Page) => page.evaluate(() => window.editorHarness.selection())
const lineText = (page: Page, n: number) => page.locator('#editor-host .cm-line').nth(n - 1).innerText()

async function open(page: Page, app: { shell: RunningShell }, value: string): Promise<void> {
  await openEditor(page, app.shell.url, value)
  // Attachment pictures are 1 px; give them a size a pointer can hold.
  await page.addStyleTag({ content: '#editor-host .cm-md-image { width: 160px; height: 100px }' })
}

// Client coordinates of document position `pos` (its right edge, middle of the line).
async function pointAt(page: Page, pos: number): Promise<{ x: number; y: number }> {
  return page.evaluate((at) => {
    const box = window.editorHarness.view().coordsAtPos(at)!
    return { x: box.right, y: (box.top + box.bottom) / 2 }
  }, pos)
}

test('find and replace with the keyboard', async ({ page, app }) => {
  const errors = collectPageErrors(page)
  await open(page, app, 'apple pie\napple tart\nbanana split')
  await page.locator('#editor-host .cm-content').click()
  await page.keyboard.press('Control+End')

  // A double-clicked word fills the search on opening.
  await page.locator('#editor-host .cm-line').nth(2).dblclick({ position: { x: 10, y: 5 } })
  await page.keyboard.press('Control+f')
  const search = page.getByPlaceholder('메모 내 검색')
  await expect(search).toBeFocused()
  await expect(search).toHaveValue('banana')
  await expect(page.locator('.editor-find-count')).toHaveText('1/1')

  await search.fill('APPLE')
  await expect(page.locator('.editor-find-count')).toHaveText('1/2')
  await search.press('Enter')
  expect(await selection(page)).toEqual([10, 15])
  await search.press('Enter')
  expect(await selection(page)).toEqual([0, 5])
  await search.press('Shift+Enter')
  expect(await selection(page)).toEqual([10, 15])

  await search.fill('cherry')
  await expect(page.locator('.editor-find-count')).toHaveText('없음')
  await expect(search).toHaveClass(/is-empty/)

  await search.fill('apple')
  const replace = page.getByPlaceholder('바꿀 내용')
  await replace.fill('pear')
  // The current match is the second one, the first at or after where the selection was.
  await replace.press('Enter')
  expect(await doc(page)).toBe('apple pie\npear tart\nbanana split')
  await page.getByRole('button', { name: '모두' }).click()
  expect(await doc(page)).toBe('pear pie\npear tart\nbanana split')
  expect(await page.evaluate(() => window.editorHarness.record.text)).toBe('pear pie\npear tart\nbanana split')

  await replace.press('Escape')
  await expect(page.locator('.editor-find-bar')).toHaveCount(0)
  expect(await page.evaluate(() => window.editorHarness.view().hasFocus)).toBe(true)
  expect(errors).toEqual([])
})

test('syntax shows on the line being edited only, and a task box ticks', async ({ page, app }) => {
  await open(page, app, '# Title\n- [ ] buy milk\n\nlast line')
  expect(await lineText(page, 1)).toBe('Title')
  await page.locator('#editor-host .cm-line').nth(2).click()
  await page.keyboard.press('End')
  await page.keyboard.press('ArrowUp')
  await page.keyboard.press('ArrowUp')
  expect(await lineText(page, 1)).toBe('# Title')

  await page.keyboard.press('Control+End')
  await page.locator('input.cm-md-task-checkbox').click()
  expect(await doc(page)).toBe('# Title\n- [x] buy milk\n\nlast line')
  // The cursor stayed where it was.
  const end = (await doc(page)).length
  expect(await selection(page)).toEqual([end, end])
})

test('a plain click on a link opens it in the browser; a Ctrl-click does not', async ({ page, app }) => {
  await open(page, app, 'visit www.example.com today\nsecond line')
  const link = page.locator('#editor-host .cm-md-link')
  await link.click({ modifiers: ['Control'] })
  await page.locator('#editor-host .cm-line').nth(1).click()
  await link.click()
  await expect.poll(app.opened).toEqual(['https://www.example.com'])
})

test('a press on a table row shows its source with the cursor at the row’s end', async ({ page, app }) => {
  await open(page, app, '| a | b |\n| - | - |\n| 1 | 2 |\n| 3 | 4 |\n\nafter')
  await page.locator('#editor-host .cm-md-table tr').nth(2).locator('td').first().click()
  expect(await selection(page)).toEqual([39, 39])
  await expect(page.locator('#editor-host .cm-md-table')).toHaveCount(0)
})

test('attachment images load through the asset protocol; an escaping address gets no source', async ({ page, app }) => {
  await open(page, app, `${IMAGE}\n![x](/attachments/../../../secret.png)`)
  const images = page.locator('#editor-host img.cm-md-image')
  await expect(images.first()).toHaveAttribute('src', /\/__asset\/.*cat\.png$/)
  await expect.poll(() => images.first().evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1)
  await expect(images.first()).toHaveAttribute('data-original', /cat\.orig\.png$/)
  expect(await images.nth(1).getAttribute('src')).toBeNull()
})

test('dragging an image: 3 px is a click that opens the lightbox, a real drag moves its markdown', async ({ page, app }) => {
  await open(page, app, `first line\n${IMAGE}\nthird line`)
  const image = page.locator('#editor-host img.cm-md-image')
  const lightbox = page.locator('.image-lightbox')
  const box = (await image.boundingBox())!
  // Low on the picture, clear of its buttons in the top corner.
  const start = { x: box.x + box.width / 2, y: box.y + box.height - 10 }

  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.mouse.move(start.x + 3, start.y, { steps: 3 })
  await page.mouse.up()
  await expect(lightbox).toBeVisible()
  expect(await doc(page)).toBe(`first line\n${IMAGE}\nthird line`)
  await page.keyboard.press('Escape')
  await expect(lightbox).toHaveCount(0)

  const end = await pointAt(page, (await doc(page)).length)
  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.mouse.move(end.x + 4, end.y, { steps: 8 })
  await expect(page.locator('.cm-md-image-ghost')).toHaveCount(1)
  await page.mouse.up()
  await expect(page.locator('.cm-md-image-ghost')).toHaveCount(0)
  expect(await doc(page)).toBe(`first line\n\nthird line${IMAGE}`)
  // The click that ended the drag opened nothing.
  await expect(lightbox).toHaveCount(0)
})

test('a paste of text plus an image hands on only the image; plain text pastes', async ({ page, app }) => {
  await open(page, app, 'note')
  await page.locator('#editor-host .cm-content').click()
  await page.keyboard.press('End')
  const paste = (withImage: boolean) =>
    page.evaluate((image) => {
      const data = new DataTransfer()
      data.setData('text/plain', ' pasted')
      if (image) data.items.add(new File([new Uint8Array([137, 80, 78, 71])], 'shot.png', { type: 'image/png' }))
      const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true })
      window.editorHarness.view().contentDOM.dispatchEvent(event)
    }, withImage)
  await paste(true)
  expect(await page.evaluate(() => window.editorHarness.record.imageFiles)).toEqual(['shot.png'])
  expect(await doc(page)).toBe('note')
  await paste(false)
  expect(await doc(page)).toBe('note pasted')
})
