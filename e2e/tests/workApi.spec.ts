import type { Page } from '@playwright/test'
import {
  createTestCa,
  outboundEnv,
  startFakeVazPortal,
  startFakeWorkApi,
  type FakeVazPortal,
  type FakeWorkApi,
  type TestCa,
} from '../../fakes/index'
import { signInToCompany, startOfficeFakes, type OfficeFakes } from '../support/company'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const ACCOUNT = { company: 'lumora', id: 'kim', password: 'pw 1' }

const pad = (n: number) => String(n).padStart(2, '0')
const isoDay = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
const tomorrow = () => {
  const now = new Date()
  return isoDay(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1))
}

interface Fakes {
  ca: TestCa
  office: OfficeFakes
  vaz: FakeVazPortal
  work: FakeWorkApi
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa('Orvane Work API Test CA')
    const office = await startOfficeFakes(ca, ACCOUNT)
    const vaz = await startFakeVazPortal({ ca })
    vaz.accounts.set('kim.vaz', { password: 'vaz pw', profile: { name: '김하나', sabun: '20301', dept: '개발팀' } })
    const work = await startFakeWorkApi({ ca })
    work.accounts.set('kim.vaz', { password: 'vaz pw', sabun: '20301', name: '김하나' })
    work.rooms = [
      { roomCode: 'R1', roomName: '대회의실', borderColor: '#d9534f', backgroundColor: '#fdecea', useFlag: 'Y' },
      { roomCode: 'R2', roomName: '소회의실', borderColor: '#2e9d5b', backgroundColor: '#e6f6ec', useFlag: 'Y' },
      { roomCode: 'R9', roomName: '공사 중', useFlag: 'N' },
    ]
    await use({ ca, office, vaz, work })
    await Promise.all([office.close(), vaz.server.close(), work.server.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [...fakes.office.servers, fakes.vaz.server, fakes.work.server]) })
  },
})

const body = (page: Page) => page.locator('.task-settings-body')
const menu = (page: Page) => page.getByRole('navigation', { name: '통합기능 메뉴' })

/// Signs in to the company account, opens the integration page and links the intranet account.
async function openWithIntranetAccount(page: Page, url: string): Promise<void> {
  await openWorkspace(page, url)
  await signInToCompany(page, ACCOUNT)
  await page.locator('.task-sidebar-account').click()
  await menu(page).getByRole('button', { name: 'VAZ' }).click()
  await body(page).getByLabel('아이디').fill('kim.vaz')
  await body(page).getByLabel('패스워드').fill('vaz pw')
  await body(page).getByLabel('패스워드').press('Enter')
  await expect(body(page).getByText('연동되었습니다.')).toBeVisible()
}

test('a new user books a room for tomorrow, changes the booking and cancels it', async ({ page, shell, fakes }) => {
  test.setTimeout(90_000)
  const errors = collectPageErrors(page)
  const day = tomorrow()
  fakes.work.bookings = [
    { id: 'other', roomCode: 'R1', bookingDate: day, startTime: '11:30', endTime: '12:30', employeeId: '30100', employeeName: '박민수', reason: '고객 미팅', cancelFlag: 'N' },
  ]
  await openWithIntranetAccount(page, shell.url)
  await menu(page).getByRole('button', { name: '회의실 조회/예약' }).click()
  const grid = body(page).getByRole('table', { name: '회의실 예약 현황' })
  await expect(grid.locator('thead th')).toHaveText(['', '대회의실', '소회의실'])
  await body(page).getByRole('button', { name: '다음 날짜' }).click()
  await expect(body(page).locator('.workapi-period')).toHaveText(new RegExp(`^${day} \\(.\\)$`))
  await expect(body(page).locator('.workapi-count')).toHaveText(/^1건 · \d\d:\d\d 기준$/)

  // Book 10:00-11:00: the end stops before the other booking at 11:30.
  await grid.getByRole('button', { name: '대회의실 10:00 예약' }).click()
  const form = page.getByRole('dialog', { name: '회의실 예약' })
  const end = form.getByLabel('종료 시간')
  await expect(end.locator('option')).toHaveText(['10:30', '11:00', '11:30'])
  await form.getByPlaceholder('회의 목적을 입력해 주세요').fill('주간 기획 회의')
  await end.selectOption('11:00')
  await form.getByRole('button', { name: '예약하기' }).click()
  await expect(body(page).getByText('예약이 완료되었습니다. 예약 확인 문자(LMS)가 발송됩니다.')).toBeVisible()
  await expect(form).toBeHidden()
  const mine = grid.getByTitle('10:00~11:00 김하나 · 주간 기획 회의')
  await expect(mine).toContainText('나')
  await expect(body(page).locator('.workapi-count')).toHaveText(/^2건/)
  await page.screenshot({ path: test.info().outputPath('meeting-rooms.png') })
  expect(fakes.work.bookings.filter((booking) => booking.employeeId === '20301')).toEqual([
    expect.objectContaining({ roomCode: 'R1', bookingDate: day, startTime: '10:00', endTime: '11:00', reason: '주간 기획 회의' }),
  ])

  // Change it: its own slots stay free, so the end can run on up to the other booking.
  await mine.click()
  const details = page.getByRole('dialog', { name: '예약 정보' })
  await expect(details.locator('.room-modal-row').nth(2)).toHaveText('시간10:00 ~ 11:00')
  await details.getByRole('button', { name: '수정' }).click()
  const change = page.getByRole('dialog', { name: '예약 수정' })
  await expect(change.getByLabel('종료 시간')).toHaveValue('11:00')
  await expect(change.getByLabel('종료 시간').locator('option')).toHaveText(['10:30', '11:00', '11:30'])
  await change.getByLabel('종료 시간').selectOption('11:30')
  await change.getByPlaceholder('회의 목적을 입력해 주세요').fill('주간 기획 회의 (연장)')
  await change.getByRole('button', { name: '수정하기' }).click()
  await expect(body(page).getByText('예약이 수정되었습니다. 예약 확인 문자(LMS)가 발송됩니다.')).toBeVisible()
  const changed = grid.getByTitle('10:00~11:30 김하나 · 주간 기획 회의 (연장)')
  await expect(changed).toBeVisible()
  expect(fakes.work.calls('/room/handleBooking').at(-1)).toMatchObject({ id: 'B1', startTime: '10:00', endTime: '11:30' })

  // Under "나의 예약" the other booking stays taken, without its details.
  await body(page).getByRole('button', { name: '나의 예약' }).click()
  await expect(body(page).locator('.workapi-count')).toHaveText(/^1건/)
  await expect(grid.getByLabel('예약됨')).toHaveCount(1)
  await expect(grid.getByText('박민수')).toHaveCount(0)
  await expect(grid.getByRole('button', { name: '대회의실 11:30 예약' })).toHaveCount(0)

  // Cancel it after confirming.
  let asked = ''
  page.once('dialog', (dialog) => {
    asked = dialog.message()
    void dialog.accept()
  })
  await changed.click()
  await page.getByRole('dialog', { name: '예약 정보' }).getByRole('button', { name: '예약 취소' }).click()
  await expect(body(page).getByText('예약이 취소되었습니다.')).toBeVisible()
  expect(asked).toBe('이 예약을 취소할까요? 취소하면 되돌릴 수 없습니다.')
  await expect(body(page).locator('.workapi-count')).toHaveText(/^0건/)
  await expect(grid.getByRole('button', { name: '대회의실 10:00 예약' })).toBeVisible()
  expect(fakes.work.bookings.find((booking) => booking.id === 'B1')?.cancelFlag).toBe('Y')
  expect(fakes.work.logins()).toHaveLength(1)
  expect(errors).toEqual([])
})

test("a new user looks at this month's work chart", async ({ page, shell, fakes }) => {
  test.setTimeout(90_000)
  const errors = collectPageErrors(page)
  const now = new Date()
  const yymm = `${now.getFullYear()}${pad(now.getMonth() + 1)}`
  const days = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate()
  fakes.work.attendance = {
    summaries: { [yymm]: { properWorkingHours: 160, totalTime: 2950, leaveTotalTime: 70, workingHoursRatio: 30.7, status: '부족' } },
    daily: [
      { yymmdd: `${yymm}02`, goTime: `${yymm}020851`, leaveTime: `${yymm}021812`, diffInTime: 561, overTime: 12, capsDaily: { sumtime: 40 } },
      { yymmdd: `${yymm}03`, goTime: `${yymm}030905`, leaveTime: `${yymm}040130`, diffInTime: 985, overTime: 400 },
      { yymmdd: `${yymm}04`, basicGo: '0900', basicLeave: '1800', absenceFlag: 'O' },
    ],
    absences: [{ curDate: `${yymm}04`, bookFlag: '2', note: '보안 교육' }],
    afk: [{ yymmdd: `${yymm}02`, iodata: '085100I-101000O-103000I-120000O-133000I-181200O' }],
    leaves: [{ yymmdd: `${yymm}01`, gecD001: `${yymm}20`, gecD002: `${yymm}21`, gecV001: '휴가 > 연차', gecV002: '연차', gecV006: 2 }],
  }
  await openWithIntranetAccount(page, shell.url)
  await menu(page).getByRole('button', { name: '내 근무현황' }).click()
  await expect(body(page).locator('.workapi-count')).toHaveText(/^실근무일수: 3, 조회시간: \d{1,2}시 \d\d분$/)
  await expect(body(page).locator('.work-summary-item')).toHaveText(['적정 근무시간160시간', '실 근무시간49시간 10분', '이석시간1시간 10분', '근무시간비율30.7%'])
  await expect(body(page).locator('.work-status-badge.under')).toHaveText('부족')

  const columns = body(page).locator('.work-chart-column')
  await expect(columns).toHaveCount(days)
  // 10:10-10:30 away, and 12:00-13:30 less lunch.
  await expect(columns.nth(1).locator('.work-chart-afk')).toHaveCount(3)
  await columns.nth(2).locator('.work-chart-bar').hover()
  const tooltip = page.getByRole('tooltip')
  await expect(tooltip.locator('div')).toHaveText([/^\d+월 3일 \(.\)$/, '09:05 - 01:30', '16시간 25분 근무 · 0분 이석'])
  await page.mouse.move(0, 0)
  await expect(tooltip).toBeHidden()

  const daily = body(page).getByRole('table', { name: '일별 출퇴근' }).locator('tbody tr')
  await expect(daily).toHaveCount(3)
  await expect(daily.nth(2).locator('td').last()).toHaveText('교육 · 보안 교육')
  await expect(body(page).getByRole('table', { name: '휴가 사용 기록' }).locator('tbody tr').last()).toHaveText('합계2개')
  await page.screenshot({ path: test.info().outputPath('work-status.png'), fullPage: true })
  expect(errors).toEqual([])
})
