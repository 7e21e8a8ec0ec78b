// The mobile screens as a browser test reaches them: a phone-sized page with touch, forced into the
// mobile build's screens.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Browser, Page } from '@playwright/test'
import { collectPageErrors, expect, type RunningShell } from './shell'

export const PHONE = { width: 390, height: 844 }

/** Opens the mobile screens and waits until start-up has finished and the launch splash has gone. */
export async function openPhone(browser: Browser, shell: RunningShell): Promise<{ page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: PHONE, hasTouch: true })
  const page = await context.newPage()
  const errors = collectPageErrors(page)
  await page.addInitScript(() => localStorage.setItem('ln_force_mobile', '1'))
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await expect(page.locator('.mobile-splash')).toHaveCount(0)
  return { page, errors }
}

/** The title of the screen on top. */
export const screenTitle = (page: Page) => page.locator('.mobile-stack-layer .mobile-header h1')

export const tabBar = (page: Page) => page.locator('.mobile-tabbar')

export interface VaultCard {
  /** The card's uid: 16 hexadecimal digits. */
  uid: string
  kind: 'memo' | 'todo'
  title: string
  body: string
}

/** A card of the folder "Errands" written into the vault from outside, imported at start. */
export function writeVaultCard(shell: RunningShell, card: VaultCard): void {
  const file = path.join(shell.dataDir, 'vault', 'notes', 'Errands.eeeeeeeeeeeeee01', `Card.${card.uid}.md`)
  mkdirSync(path.dirname(file), { recursive: true })
  writeFileSync(
    file,
    `---\nid: ${card.uid}\nkind: ${card.kind}\ntitle: ${card.title}\ncompleted: false\nhidden: false\nfavorite: false\n` +
      `created: 2026-01-01T09:00:00.000+09:00\nupdated: 2026-01-01T09:00:00.000+09:00\n---\n\n${card.body}\n`,
  )
}
