// The steps most browser tests begin with: open the workspace, make a folder, read what was stored.
import type { Locator, Page } from '@playwright/test'
import { expect, type RunningShell } from './shell'

const DB = 'sqlite:lumora-note.db'

/** Loads the page and waits until the start-up chain is done and home shows. */
export async function openWorkspace(page: Page, url: string): Promise<void> {
  // After a restart on the same port only the fragment differs, which alone would not load the page.
  await page.goto('about:blank')
  await page.goto(url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await expect(page.getByRole('heading', { name: '홈' })).toBeVisible()
}

/** Creates a folder from the sidebar's input and waits until it is selected. */
export async function createFolder(page: Page, name: string): Promise<void> {
  const input = page.getByPlaceholder('새 폴더...')
  await input.fill(name)
  await input.press('Enter')
  await expect(page.locator('.task-project-row', { hasText: name })).toHaveClass(/selected/)
}

/** Rows of the app's database as the shell answers the page's SQL plugin. */
export async function selectRows<Row>(shell: RunningShell, query: string, values: unknown[] = []): Promise<Row[]> {
  await shell.invoke('plugin:sql|load', { db: DB })
  const { body } = await shell.invoke('plugin:sql|select', { db: DB, query, values })
  return body as Row[]
}

/// Pastes a small PNG drawn in the page into the editor body, as a screenshot from the clipboard would.
export async function pasteScreenshot(body: Locator): Promise<void> {
  await body.evaluate(async (target) => {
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
