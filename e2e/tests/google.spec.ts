import { mkdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeGoogle, type FakeGoogle, type TestCa } from '../../fakes/index'
import { signInToCompany, startOfficeFakes, type OfficeFakes } from '../support/company'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const DB = 'sqlite:lumora-note.db'
const PRIMARY = 'me@example.com'
const ACCOUNT = { company: 'lumora', id: 'kim', password: 'pw 1' }

const pad = (n: number) => String(n).padStart(2, '0')
const iso = (at: Date) => `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`
const nextDay = (date: string) => {
  const [y, m, d] = date.split('-').map(Number)
  return iso(new Date(y, m - 1, d + 1))
}

/// The 42 dates of this month's grid, from the Sunday on or before the 1st.
function thisMonthGrid(): string[] {
  const now = new Date()
  const first = new Date(now.getFullYear(), now.getMonth(), 1)
  return Array.from({ length: 42 }, (_, i) => iso(new Date(first.getFullYear(), first.getMonth(), 1 - first.getDay() + i)))
}

// Days of the second and third weeks: always inside this month.
const GRID = thisMonthGrid()
const [NEW_FROM, NEW_TO] = [GRID[8], GRID[10]]
const [WEEKLY_1, WEEKLY_2] = [GRID[15], GRID[22]]
const TEAM_DAY = GRID[16]
const [DUE, MOVED] = [GRID[17], GRID[18]]

const allDay = (date: string) => ({ start: { date }, end: { date: nextDay(date) } })

function seed(google: FakeGoogle): void {
  google.calendars = [
    { id: PRIMARY, summary: 'Me', primary: true, backgroundColor: '#4285f4' },
    { id: 'team', summary: '팀 일정', backgroundColor: '#0b8043', accessRole: 'writer' },
  ]
  google.events.set(PRIMARY, [
    { id: 'weekly', summary: '주간 회의', ...allDay(WEEKLY_1), recurrence: ['RRULE:FREQ=WEEKLY'], organizer: { self: true } },
    { id: 'weekly_1', summary: '주간 회의', ...allDay(WEEKLY_1), recurringEventId: 'weekly', organizer: { self: true } },
    { id: 'weekly_2', summary: '주간 회의', ...allDay(WEEKLY_2), recurringEventId: 'weekly', organizer: { self: true } },
    { id: 'due', summary: '보고서 마감', ...allDay(DUE), organizer: { self: true } },
  ])
  google.events.set('team', [{ id: 'team1', summary: '팀 워크숍', ...allDay(TEAM_DAY), organizer: { self: false } }])
}

interface Fakes {
  ca: TestCa
  google: FakeGoogle
  office: OfficeFakes
  openerLog: string
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use, testInfo) => {
    const ca = createTestCa('Orvane Google Test CA')
    const google = await startFakeGoogle({ ca })
    seed(google)
    // The integration page opens only inside the office network, for a signed-in company account.
    const office = await startOfficeFakes(ca, ACCOUNT)
    mkdirSync(testInfo.outputDir, { recursive: true })
    await use({ ca, google, office, openerLog: path.join(testInfo.outputDir, 'opened.txt') })
    await Promise.all([google.close(), office.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({
      env: {
        ...outboundEnv(fakes.ca, [...fakes.office.servers, { connectTo: fakes.google.connectTo.join(',') }]),
        ORVANE_OPENER_LOG: fakes.openerLog,
      },
    })
  },
})

const calendar = (page: Page) => page.locator('[data-home-widget="calendar"]')
const cell = (page: Page, date: string) => calendar(page).locator(`[data-calendar-date="${date}"]`)
const bar = (page: Page, title: string) => calendar(page).locator('.home-calendar-bar', { hasText: title })

/// The centre of the first bar of that title lies within the day cell of `date`.
async function barIsOn(page: Page, title: string, date: string): Promise<boolean> {
  const boxes = await Promise.all((await bar(page, title).all()).map((each) => each.boundingBox()))
  const day = (await cell(page, date).boundingBox())!
  return boxes.some((box) => box !== null && box.x + box.width / 2 >= day.x && box.x + box.width / 2 <= day.x + day.width && box.y >= day.y && box.y <= day.y + day.height)
}

async function centre(page: Page, locator: ReturnType<Page['locator']>) {
  const box = (await locator.boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

const eventsOf = (google: FakeGoogle, calendarId: string) => google.events.get(calendarId)!

test('connect Google, see the chosen calendars at home, create, move and delete events there', async ({ page, shell, fakes }) => {
  const errors = collectPageErrors(page)
  const { google } = fakes
  // The build's Google client: fakes here, a registration's values in a real build.
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of [['google_client_id', google.clientId], ['google_client_secret', google.clientSecret]]) {
    await shell.invoke('plugin:sql|execute', { db: DB, query: 'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?)', values: [key, value, '2026-01-01T00:00:00.000000'] })
  }
  await openWorkspace(page, shell.url)

  await signInToCompany(page, ACCOUNT)
  await page.locator('.task-sidebar-account').click()
  const menu = page.getByRole('navigation', { name: '통합기능 메뉴' })
  const googleEntry = menu.getByRole('button', { name: '구글' })
  await googleEntry.click()
  await expect(googleEntry.getByLabel('연동됨')).toHaveCount(0)
  await page.getByRole('button', { name: '구글 계정 연결' }).click()
  await expect(page.getByRole('button', { name: '브라우저에서 인증 진행 중…' })).toBeVisible()

  // Play the browser: the consent page redirects to the loopback listener.
  const openedUrl = () => {
    try {
      return readFileSync(fakes.openerLog, 'utf8').split('\n')[0]
    } catch {
      return ''
    }
  }
  await expect.poll(openedUrl, { timeout: 10_000 }).toContain('https://accounts.google.com/o/oauth2/v2/auth?')
  const authUrl = openedUrl()
  const forged = new URL(google.authorize(authUrl))
  forged.searchParams.set('state', 'forged')
  expect((await fetch(forged)).status).toBe(404)
  const redirect = await fetch(google.authorize(authUrl))
  expect(redirect.status).toBe(200)
  expect(await redirect.text()).toContain('인증이 완료되었습니다')

  await expect(page.locator('.google-account-email')).toHaveText(PRIMARY)
  await expect(googleEntry.getByLabel('연동됨')).toBeVisible()
  const rows = page.locator('.google-calendar-row')
  await expect(rows).toHaveCount(2)
  await expect(rows.nth(0).getByRole('checkbox')).toBeChecked()
  await rows.nth(1).getByRole('checkbox').check()
  await expect.poll(async () => {
    const { body } = await shell.invoke('plugin:sql|select', { db: DB, query: "SELECT value FROM app_settings WHERE key = 'google_calendars'", values: [] })
    return (body as { value: string }[])[0]?.value ?? ''
  }).toContain('"team"')

  // Opened again on another entry, the page marks Google from the stored connection.
  await menu.getByRole('button', { name: 'QORS' }).click()
  await page.locator('.task-settings-head').getByRole('button', { name: '닫기' }).click()
  await page.locator('.task-sidebar-account').click()
  await expect(page.locator('.qor-claim-row').first()).toBeVisible()
  await expect(googleEntry.getByLabel('연동됨')).toBeVisible()

  // Home: both calendars' events.
  await page.locator('.task-settings-head').getByRole('button', { name: '닫기' }).click()
  await expect(bar(page, '주간 회의').first()).toBeVisible({ timeout: 10_000 })
  await expect(bar(page, '팀 워크숍')).toBeVisible()
  expect(await barIsOn(page, '보고서 마감', DUE)).toBe(true)

  // A drag across three days opens a new all-day event of those days.
  const from = await centre(page, cell(page, NEW_FROM))
  const to = await centre(page, cell(page, NEW_TO))
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  await page.mouse.move((from.x + to.x) / 2, from.y, { steps: 3 })
  await page.mouse.move(to.x, to.y, { steps: 3 })
  await page.mouse.up()
  const popover = page.locator('.calendar-day-popover')
  await popover.getByPlaceholder('일정 제목').fill('워크숍 준비')
  await expect(popover.getByRole('checkbox', { name: '종일' })).toBeChecked()
  await popover.getByRole('button', { name: '추가' }).click()
  await expect(popover.getByPlaceholder('일정 제목')).toHaveCount(0)
  expect(eventsOf(google, PRIMARY).find((event) => event.summary === '워크숍 준비')).toMatchObject({ start: { date: NEW_FROM }, end: { date: nextDay(NEW_TO) } })
  await page.keyboard.press('Escape')
  await expect(bar(page, '워크숍 준비').first()).toBeVisible()

  // Drag an own event to the next day.
  const start = await centre(page, bar(page, '보고서 마감'))
  const target = await centre(page, cell(page, MOVED))
  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.mouse.move(start.x + 10, start.y, { steps: 2 })
  await page.mouse.move(target.x, target.y, { steps: 6 })
  await page.mouse.up()
  await expect.poll(() => eventsOf(google, PRIMARY).find((event) => event.id === 'due')?.start).toEqual({ date: MOVED })
  await expect.poll(() => barIsOn(page, '보고서 마감', MOVED)).toBe(true)

  // Delete one occurrence of the weekly meeting.
  await bar(page, '주간 회의').last().click()
  await page.locator('.calendar-day-popover .calendar-day-row', { hasText: '주간 회의' }).getByRole('button', { name: '삭제' }).click()
  await page.getByRole('dialog', { name: '삭제 확인' }).getByRole('button', { name: '이 일정만 삭제' }).click()
  await expect.poll(() => eventsOf(google, PRIMARY).map((event) => event.id)).not.toContain('weekly_2')
  expect(eventsOf(google, PRIMARY).map((event) => event.id)).toContain('weekly_1')
  expect(errors).toEqual([])
})
