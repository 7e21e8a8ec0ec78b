import type { CDPSession, Page } from '@playwright/test'
import { openPhone, screenTitle, tabBar, writeVaultCard } from '../support/phone'
import { expect, test, type RunningShell } from '../support/shell'

const TODO_TITLE = '장보기'

/// A todo card written into the vault from outside, so the home dashboard lists it.
function writeTodoCard(shell: RunningShell): void {
  writeVaultCard(shell, { uid: 'ffffffffffffff01', kind: 'todo', title: TODO_TITLE, body: '- [ ] 우유' })
}

/// A one-finger drag through the browser's own touch input, so the page sees real touch events.
async function swipe(page: Page, cdp: CDPSession, fromX: number, toX: number, y = 400): Promise<void> {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: fromX, y }] })
  const steps = 8
  for (let step = 1; step <= steps; step++) {
    const x = fromX + ((toX - fromX) * step) / steps
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] })
    await page.evaluate(() => new Promise(requestAnimationFrame))
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] })
}


test('the tabs switch roots, an opened card covers the tab bar and an edge swipe goes back', async ({ browser, shell }) => {
  writeTodoCard(shell)
  const { page, errors } = await openPhone(browser, shell)
  await expect(screenTitle(page)).toHaveText('오르반 노트')
  for (const [tab, heading] of [['채팅', 'AI 채팅'], ['검색', '검색'], ['마이', '마이'], ['폴더', '폴더'], ['홈', '오르반 노트']]) {
    await tabBar(page).getByRole('button', { name: tab }).tap()
    await expect(screenTitle(page)).toHaveText(heading)
    await expect(tabBar(page).locator('.mobile-tab.active')).toHaveText(tab)
  }

  await page.locator('[data-home-widget="todos"] .home-recent-row', { hasText: TODO_TITLE }).tap()
  await expect(screenTitle(page)).toHaveText('할일')
  await expect(tabBar(page)).toHaveCount(0)
  const cdp = await page.context().newCDPSession(page)

  // Released short of a third of the width, the screen slides back and stays.
  await swipe(page, cdp, 10, 120)
  await expect(page.locator('.mobile-stack-layer')).toHaveCount(1)
  await expect(screenTitle(page)).toHaveText('할일')
  // A touch that starts away from the edge is no swipe at all.
  await swipe(page, cdp, 60, 300)
  await expect(screenTitle(page)).toHaveText('할일')

  await swipe(page, cdp, 10, 300)
  // Both screens show while the top one slides out.
  await expect(page.locator('.mobile-stack-layer')).toHaveCount(1)
  await expect(screenTitle(page)).toHaveText('오르반 노트')
  await expect(tabBar(page)).toBeVisible()
  expect(errors).toEqual([])
  await page.context().close()
})

test('the tab bar steps aside while a text field has focus, and rows are touch-sized', async ({ browser, shell }) => {
  writeTodoCard(shell)
  const { page, errors } = await openPhone(browser, shell)
  await tabBar(page).getByRole('button', { name: '폴더' }).tap()
  const row = page.locator('.mobile-row', { hasText: 'Errands' })
  await expect(row).toBeVisible()
  for (const box of [await row.boundingBox(), ...(await Promise.all((await page.locator('.mobile-tab').all()).map((tab) => tab.boundingBox())))]) {
    expect(box!.height).toBeGreaterThanOrEqual(44)
  }
  await expect(page.locator('.mobile-list')).toHaveCSS('padding-bottom', '90px')

  await tabBar(page).getByRole('button', { name: '채팅' }).tap()
  await page.locator('textarea.task-chat-input').tap()
  await expect(page.locator('html')).toHaveClass(/ln-ime-open/)
  await expect(tabBar(page)).toBeHidden()
  // No keyboard comes up in this browser, so the mark goes a second later.
  await expect(tabBar(page)).toBeVisible({ timeout: 5000 })
  expect(errors).toEqual([])
  await page.context().close()
})

test('home shows one widget column at 599 px and two from 600 px', async ({ browser, shell }) => {
  const { page } = await openPhone(browser, shell)
  const columns = async () => {
    const lefts = await page.locator('.home-widget-slot').evaluateAll((slots) => slots.map((slot) => Math.round(slot.getBoundingClientRect().left)))
    return new Set(lefts).size
  }
  await page.setViewportSize({ width: 599, height: 900 })
  await expect.poll(columns).toBe(1)
  await page.setViewportSize({ width: 600, height: 900 })
  await expect.poll(columns).toBe(2)
  await page.context().close()
})
