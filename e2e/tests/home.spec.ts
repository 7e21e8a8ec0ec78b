import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeServer, type FakeServer, type TestCa } from '../../fakes/index'
import { collectPageErrors, expect, startShell, test as base, type RunningShell } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const HOLIDAY_HOST = 'holidays.lumora.example'
const FOLDER_UID = 'cccccccccccccc01'
const TODO_UID = 'dddddddddddddd01'
const TODO_TITLE = '주간 보고'

const pad = (n: number) => String(n).padStart(2, '0')
const iso = (at: Date) => `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`

/// The 42 dates of this month's grid, from the Sunday on or before the 1st.
function thisMonthGrid(): string[] {
  const now = new Date()
  const first = new Date(now.getFullYear(), now.getMonth(), 1)
  return Array.from({ length: 42 }, (_, i) => iso(new Date(first.getFullYear(), first.getMonth(), 1 - first.getDay() + i)))
}

const GRID = thisMonthGrid()
// Monday and Friday of the third week: always inside this month.
const DUE = GRID[15]
const TARGET = GRID[19]
const HOLIDAY = GRID[17]

interface Fakes {
  ca: TestCa
  holidays: FakeServer
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const holidays = await startFakeServer({ hostname: HOLIDAY_HOST, ca })
    holidays.on('GET', '/api/v1/holidays/', (request, response) => {
      const year = new URL(request.url, 'https://x').searchParams.get('year')
      const data = year === HOLIDAY.slice(0, 4) ? [{ date: HOLIDAY, name: '기념일' }, { date: HOLIDAY, name: '대체휴일' }] : []
      response.writeHead(200, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify({ data }))
    })
    await use({ ca, holidays })
    await holidays.close()
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.holidays]) })
  },
})

const calendar = (page: Page) => page.locator('[data-home-widget="calendar"]')
const cell = (page: Page, date: string) => calendar(page).locator(`[data-calendar-date="${date}"]`)
const todoBar = (page: Page) => calendar(page).locator('.home-calendar-bar.todo', { hasText: TODO_TITLE })

const openHome = (page: Page, shell: RunningShell) => openWorkspace(page, shell.url)

/// A todo card due on DUE and shown on the calendar, written into the vault from outside.
function writeTodoCard(shell: RunningShell): void {
  const file = path.join(shell.dataDir, 'vault', 'notes', `Plans.${FOLDER_UID}`, `Report.${TODO_UID}.md`)
  mkdirSync(path.dirname(file), { recursive: true })
  writeFileSync(
    file,
    `---\nid: ${TODO_UID}\nkind: todo\ntitle: ${TODO_TITLE}\ncompleted: false\nhidden: false\nfavorite: false\n` +
      `due: ${DUE}\ncalendar: true\ncreated: 2026-01-01T09:00:00.000+09:00\nupdated: 2026-01-01T09:00:00.000+09:00\n---\n\n`,
  )
}

/// The card file's text wherever the vault writer keeps it (it names files after their titles).
function todoCardText(shell: RunningShell): string {
  const vault = path.join(shell.dataDir, 'vault')
  const name = readdirSync(vault, { recursive: true, encoding: 'utf8' }).find((entry) => entry.endsWith(`.${TODO_UID}.md`))
  return name ? readFileSync(path.join(vault, name), 'utf8') : ''
}

/// The centre of a bar lies within the day cell of `date`.
async function barIsOn(page: Page, date: string): Promise<boolean> {
  const bar = (await todoBar(page).boundingBox())!
  const day = (await cell(page, date).boundingBox())!
  const x = bar.x + bar.width / 2
  return x >= day.x && x <= day.x + day.width && bar.y >= day.y && bar.y <= day.y + day.height
}

test('this month shows its holidays from the holiday service, two names of one day joined', async ({ page, shell, fakes }) => {
  const errors = collectPageErrors(page)
  await openHome(page, shell)
  const title = new Date()
  await expect(calendar(page).locator('.home-calendar-title')).toHaveText(`${title.getFullYear()}년 ${title.getMonth() + 1}월`)
  await expect(calendar(page).locator('.home-calendar-bar.holiday')).toHaveText('기념일, 대체휴일')
  await expect(cell(page, HOLIDAY)).toHaveClass(/holiday/)
  expect(fakes.holidays.requests.map((request) => request.url)).toContain(`/api/v1/holidays/?year=${HOLIDAY.slice(0, 4)}`)
  expect(errors).toEqual([])
})

test('a calendar todo dragged to another day and a rearranged card stay so after a restart', async ({ page, shell, shellOptions }) => {
  await openHome(page, shell)
  writeTodoCard(shell)
  await expect(todoBar(page)).toBeVisible({ timeout: 5000 })
  expect(await barIsOn(page, DUE)).toBe(true)

  // A click opens the todo for editing; it moves nothing.
  await todoBar(page).click()
  await expect(page.getByRole('dialog', { name: '할일 편집' })).toBeVisible()
  await page.keyboard.press('Escape')
  await expect(page.getByRole('dialog')).toHaveCount(0)

  const from = (await todoBar(page).boundingBox())!
  const to = (await cell(page, TARGET).boundingBox())!
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2)
  await page.mouse.down()
  await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2, { steps: 2 })
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 6 })
  await expect(page.locator('.home-calendar-move-preview')).toContainText(`${TARGET}로 이동`)
  await page.mouse.up()
  await expect.poll(() => todoCardText(shell), { timeout: 5000 }).toContain(`due: ${TARGET}`)
  await expect.poll(() => barIsOn(page, TARGET)).toBe(true)
  // The click that ends the drag opens nothing.
  await expect(page.getByRole('dialog')).toHaveCount(0)

  // Favourites above the recent memos: drop its handle on the memos card.
  const order = () => page.locator('.home-widget-slot').evaluateAll((slots) => slots.map((slot) => slot.getAttribute('data-home-widget')))
  await expect(page.getByRole('button', { name: '즐겨찾기 재배치' })).toHaveAttribute('draggable', 'true')
  await page.getByRole('button', { name: '즐겨찾기 재배치' }).dragTo(page.locator('[data-home-widget="todos"]'))
  await expect.poll(order).toEqual(['calendar', 'favorites', 'briefing', 'todos', 'memos'])

  await page.close()
  await shell.stop()
  const again = await startShell(shellOptions, shell.home)
  try {
    const next = await page.context().newPage()
    await openHome(next, again)
    await expect(todoBar(next)).toBeVisible()
    expect(await barIsOn(next, TARGET)).toBe(true)
    await expect
      .poll(() => next.locator('.home-widget-slot').evaluateAll((slots) => slots.map((slot) => slot.getAttribute('data-home-widget'))))
      .toEqual(['calendar', 'favorites', 'briefing', 'todos', 'memos'])
    // The day popover of the target lists the todo.
    await cell(next, TARGET).click()
    await expect(next.getByRole('dialog')).toContainText(TODO_TITLE)
  } finally {
    await again.stop()
    rmSync(again.home, { recursive: true, force: true })
  }
})
