// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeWorkApi, type FakeWorkApi } from '@fakes/fakeWorkApi'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { buildYymm, formatMinutes, resetWorkApiSessionForTests } from '../../../integrations/company/workApi'
import { tooltipPosition } from './useCursorTooltip'
import { WorkStatusSection } from './WorkStatusSection'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let api: FakeWorkApi
const now = new Date()
const yymm = buildYymm(now)
const daysInMonth = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate()
const previousYymm = buildYymm(new Date(now.getFullYear(), now.getMonth() - 1, 1))

beforeEach(async () => {
  resetWorkApiSessionForTests()
  api = await startFakeWorkApi()
  api.accounts.set('kim.vaz', { password: 'vaz pw', sabun: '20301', name: '김하나' })
  installFakeHttp(kit.bridge, api.redirects)
  await updateAppSettings({ vaz_login_id: 'kim.vaz', vaz_password: 'vaz pw' })
})
afterEach(async () => {
  cleanup()
  await api.server.close()
})

const rows = (name: string) =>
  [...screen.getByRole('table', { name }).querySelectorAll('tbody tr')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent).join('|'))

describe('WorkStatusSection', () => {
  it("shows the month's summary, chart and tables from the five lists", async () => {
    api.attendance = {
      summaries: { [yymm]: { properWorkingHours: 168, totalTime: 9005, leaveTotalTime: 95, workingHoursRatio: 101.5, status: '정상 범위' } },
      daily: [
        { yymmdd: `${yymm}02`, goTime: `${yymm}020858`, leaveTime: `${yymm}030130`, diffInTime: 992, overTime: 60, capsDaily: { sumtime: 25 } },
        { yymmdd: `${yymm}03`, basicGo: '0900', basicLeave: '1800', absenceFlag: 'O' },
        { yymmdd: `${yymm}04`, basicGo: '0900', basicLeave: '1800', absenceFlag: 'O' },
      ],
      absences: [{ curDate: `${yymm}03`, bookFlag: '1', note: '부산 고객사' }],
      afk: [{ yymmdd: `${yymm}02`, iodata: '085800I-101500O-104000I' }],
      leaves: [
        { yymmdd: `${yymm}01`, gecD001: `${yymm}04`, gecD002: `${yymm}04`, gecV001: '휴가 > 연차', gecV002: '연차', gecV006: 1 },
        { yymmdd: `${yymm}05`, gecD001: `${yymm}10`, gecD002: `${yymm}11`, gecV001: '휴가', gecV002: '경조', gecV006: '2' },
      ],
    }
    render(<WorkStatusSection />)
    await waitFor(() => expect(document.querySelector('.workapi-count')?.textContent).toMatch(/^실근무일수: 3, 조회시간: \d{1,2}시 \d\d분$/))
    expect(document.querySelector('.workapi-period.current')?.textContent).toBe(`${now.getFullYear()}년 ${now.getMonth() + 1}월`)
    const summary = document.querySelector<HTMLElement>('.work-summary')!
    expect([...summary.querySelectorAll('.work-summary-item')].map((item) => item.textContent)).toEqual([
      '적정 근무시간168시간',
      '실 근무시간150시간 5분',
      '이석시간1시간 35분',
      '근무시간비율101.5%',
    ])
    // A status the page does not know is styled as fine.
    expect(summary.querySelector('.work-status-badge')!.className).toBe('work-status-badge ok')

    const columns = document.querySelectorAll('.work-chart-column')
    expect(columns).toHaveLength(daysInMonth)
    const bar = columns[1].querySelector<HTMLElement>('.work-chart-bar')!
    // From 08:58 up to 23:59 for a clock-out at 01:30 the next morning.
    expect(parseFloat(bar.style.top)).toBeCloseTo((1 / 1020) * 100)
    expect(columns[1].querySelectorAll('.work-chart-afk')).toHaveLength(1)
    fireEvent.mouseMove(bar, { clientX: 100, clientY: 100 })
    const tooltip = screen.getByRole('tooltip')
    expect([...tooltip.children].map((line) => line.textContent)).toEqual([
      `${now.getMonth() + 1}월 2일 (${'일월화수목금토'[new Date(now.getFullYear(), now.getMonth(), 2).getDay()]})`,
      '08:58 - 01:30',
      `${formatMinutes(992)} 근무 · 25분 이석`,
    ])
    fireEvent.mouseLeave(document.querySelector('.work-chart')!)
    expect(screen.queryByRole('tooltip')).toBeNull()

    const daily = rows('일별 출퇴근')
    expect(daily.map((row) => row.split('|').slice(1))).toEqual([
      ['08:58', '01:30', '16시간 32분', '1시간', '25분', ''],
      ['-', '-', '-', '-', '-', '출장 · 부산 고객사'],
      ['-', '-', '-', '-', '-', '부재'],
    ])
    expect(screen.getByRole('table', { name: '일별 출퇴근' }).querySelectorAll('tr.work-absence')).toHaveLength(2)
    const iso = (day: string) => `${yymm.slice(0, 4)}-${yymm.slice(4)}-${day}`
    expect(rows('휴가 사용 기록')).toEqual([
      `${iso('01')}|${iso('04')}|휴가 > 연차|1개`,
      `${iso('05')}|${iso('10')} ~ ${iso('11')}|휴가 > 경조|2개`,
      '합계|3개',
    ])
    expect(api.calls('/work/dailyAfkRecord')).toEqual([{ sabun: '20301', yymm }])
  })

  it('tells an empty month in each part and steps to the month before', async () => {
    render(<WorkStatusSection />)
    await screen.findByText('이 달의 근태 집계가 아직 없습니다.')
    screen.getByText('해당 월의 출퇴근 기록이 없습니다.')
    screen.getByText('해당 월에 신청한 휴가가 없습니다.')
    expect(screen.queryByText('일별 근무 및 이석 현황')).toBeNull()
    fireEvent.click(screen.getByRole('button', { name: '이전 달' }))
    await waitFor(() => expect(api.calls('/work/personalMonthlyAttendance').at(-1)).toEqual({ yymm: previousYymm }))
    await waitFor(() => expect(document.querySelector('.workapi-period.current')).toBeNull())
    fireEvent.click(screen.getByRole('button', { name: '이번 달' }))
    await waitFor(() => expect(api.calls('/work/personalMonthlyAttendance').at(-1)).toEqual({ yymm }))
  })

  it('shows a failed load in its error line and keeps its controls', async () => {
    api.server.on('POST', '/work/dailyGecRecord', (_, response) => {
      response.writeHead(500, { 'Content-Type': 'text/html' })
      response.end('<html>error</html>')
    })
    render(<WorkStatusSection />)
    expect((await screen.findByRole('alert')).textContent).toBe('요청에 실패했습니다 (HTTP 500)')
    expect(screen.queryByRole('table')).toBeNull()
    expect(within(document.querySelector('.workapi-toolbar')!).getByRole('button', { name: '새로고침' })).toHaveProperty('disabled', false)
  })
})

describe('tooltipPosition', () => {
  const viewport = { width: 1000, height: 600 }
  it.each([
    ['right of and below the pointer', 100, 100, 3, { left: 114, top: 112 }],
    ['left of the pointer at the right edge', 900, 100, 3, { left: 900 - 14 - 190, top: 112 }],
    ['above the pointer at the bottom edge', 100, 560, 3, { left: 114, top: 560 - 12 - (3 * 17 + 14) }],
    ['exactly fitting the corner', 1000 - 14 - 190, 600 - 12 - 65, 3, { left: 810, top: 535 }],
    ['one pixel past the corner', 1000 - 14 - 189, 600 - 12 - 64, 3, { left: 797 - 14 - 190, top: 524 - 12 - 65 }],
  ])('%s', (_, x, y, lines, place) => expect(tooltipPosition(x, y, lines, viewport)).toEqual(place))
})
