import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeWorkApi, type FakeWorkApi } from '@fakes/fakeWorkApi'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import {
  buildDaySlots,
  cancelRoomBooking,
  ensureWorkApiSession,
  fetchAbsenceRecords,
  fetchAvailableTimes,
  fetchDailyWorkRecords,
  fetchLeaveRecords,
  fetchMeetingRooms,
  fetchRoomBookings,
  fetchWorkSummary,
  parseWorkApiEnvelope,
  resetWorkApiSessionForTests,
  saveRoomBooking,
  validateBooking,
  VAZ_ACCOUNT_REQUIRED_MESSAGE,
  WorkApiError,
} from './workApi'

const failure = (run: Promise<unknown>) =>
  run.then(
    () => null,
    (error: unknown) => (error instanceof WorkApiError ? { status: error.status, message: error.message } : error),
  )

const DAY = '2026-03-16'

describe('work API client', () => {
  const kit = useTestKit()
  let api: FakeWorkApi

  beforeEach(async () => {
    resetWorkApiSessionForTests()
    api = await startFakeWorkApi()
    api.accounts.set('kim.vaz', { password: 'vaz pw', sabun: '20301', name: '김하나' })
    installFakeHttp(kit.bridge, api.redirects)
    await updateAppSettings({ vaz_login_id: ' kim.vaz ', vaz_password: 'vaz pw' })
  })
  afterEach(() => api.server.close())

  it('signs in once for concurrent first calls and keeps the session with the claims of its token', async () => {
    const [first, second] = await Promise.all([ensureWorkApiSession(), ensureWorkApiSession()])
    expect(first).toBe(second)
    expect([first.sabun, first.name]).toEqual(['20301', '김하나'])
    await fetchMeetingRooms()
    expect(api.logins()).toHaveLength(1)
    expect(api.calls('/auth/login')).toEqual([{ id: 'kim.vaz', pwd: 'vaz pw' }])
    expect(api.server.requests.at(-1)!.headers.authorization).toBe(`Bearer ${first.token}`)
  })

  it('signs in again once on a 401 and repeats the request; a second 401 is reported', async () => {
    api.rooms = [{ roomCode: 'R1', roomName: '대회의실' }]
    await ensureWorkApiSession()
    api.unauthorizedOnce = true
    expect(await fetchMeetingRooms()).toHaveLength(1)
    expect(api.logins()).toHaveLength(2)
    expect(api.calls('/room/roomType')).toHaveLength(2)

    // Every token refused: the retry's 401 is the caller's answer.
    api.server.on('POST', '/room/roomType', (_, response) => {
      response.writeHead(401, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify({ status: 401, message: '인증이 만료되었습니다.', data: null }))
    })
    expect(await failure(fetchMeetingRooms())).toEqual({ status: 401, message: '인증이 만료되었습니다.' })
    expect(api.logins()).toHaveLength(3)
  })

  it.each([
    ['no stored account', { vaz_password: '' }, null, { status: 0, message: VAZ_ACCOUNT_REQUIRED_MESSAGE }],
    ['a wrong password', { vaz_password: 'old' }, null, { status: 401, message: '아이디 또는 비밀번호가 일치하지 않습니다.' }],
    ['HTTP 200 without a token', {}, { http: 200, body: { status: 0, data: '' } }, { status: 200, message: '사내 업무 서버 로그인에 실패했습니다 (HTTP 200)' }],
    ['a gateway page', {}, { http: 502, body: '<html>bad gateway</html>' }, { status: 502, message: '사내 업무 서버 로그인에 실패했습니다 (HTTP 502)' }],
  ])('refuses the sign-in on %s', async (_, settings, answer, expected) => {
    await updateAppSettings(settings)
    if (answer) {
      api.server.on('POST', '/auth/login', (_, response) => {
        response.writeHead(answer.http, { 'Content-Type': 'application/json' })
        response.end(typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body))
      })
    }
    expect(await failure(ensureWorkApiSession())).toEqual(expected)
    // A failed sign-in leaves nothing behind: the next call tries again.
    expect(await failure(ensureWorkApiSession())).toEqual(expected)
  })

  it('takes an envelope status 200 over an HTTP 500, and reads a token without an employee number as empty', async () => {
    api.loginHttpStatus = 500
    api.accounts.set('kim.vaz', { password: 'vaz pw', name: '김하나' })
    expect(await ensureWorkApiSession()).toMatchObject({ sabun: '', name: '김하나' })
    const { sabun } = await ensureWorkApiSession()
    await fetchDailyWorkRecords(sabun, '202603')
    expect(api.calls('/work/dailyWorkRecord')).toEqual([{ sabun: '', yymm: '202603' }])
  })

  it('says so when the server cannot be reached', async () => {
    await api.server.close()
    expect(await failure(fetchMeetingRooms())).toEqual({ status: 0, message: '사내 업무 서버에 연결할 수 없습니다.' })
  })

  it('lists rooms in use and the standing bookings of the day by start time', async () => {
    api.rooms = [
      { roomCode: 'R1', roomName: '대회의실', borderColor: '#f00', backgroundColor: '#fee' },
      { roomCode: 'R2', roomName: '', useFlag: 'Y' },
      { roomCode: 'R3', roomName: '창고', useFlag: 'N' },
    ]
    const booking = { roomCode: 'R1', bookingDate: DAY, employeeId: '1', employeeName: '박', reason: '회의', cancelFlag: 'N' as const }
    api.bookings = [
      { ...booking, id: 'b2', startTime: '14:00', endTime: '15:00' },
      { ...booking, id: 'b1', startTime: '09:00', endTime: '10:00' },
      { ...booking, id: 'b3', startTime: '08:00', endTime: '09:00', cancelFlag: 'Y' },
      { ...booking, id: 'b4', startTime: '08:00', endTime: '09:00', bookingDate: '2026-03-17' },
    ]
    expect(await fetchMeetingRooms()).toEqual([
      { roomCode: 'R1', roomName: '대회의실', borderColor: '#f00', backgroundColor: '#fee' },
      { roomCode: 'R2', roomName: 'R2', borderColor: '', backgroundColor: '' },
    ])
    expect(api.calls('/room/roomType')).toEqual([{ flag: 'useOnly' }])
    expect((await fetchRoomBookings('all', DAY)).map((b) => b.id)).toEqual(['b1', 'b2'])
    expect(api.calls('/room/bookingListByType')).toEqual([{ type: 'all', startDate: DAY, endDate: DAY }])
    expect(await fetchRoomBookings('mine', DAY)).toEqual([])
  })

  it('books, refuses an overlap with 409, changes by id and cancels', async () => {
    await saveRoomBooking({ roomCode: 'R1', bookingDate: DAY, startTime: '10:00', endTime: '11:00', reason: '주간 회의' })
    expect(api.calls('/room/handleBooking')[0]).toEqual({ roomCode: 'R1', bookingDate: DAY, startTime: '10:00', endTime: '11:00', reason: '주간 회의' })
    const slots = await fetchAvailableTimes('R1', DAY)
    expect(slots.filter((slot) => slot.booked).map((slot) => slot.startTime)).toEqual(['10:00', '10:30'])
    expect(api.calls('/room/availableTimes')).toEqual([{ roomCode: 'R1', bookingDate: DAY }])

    expect(await failure(saveRoomBooking({ roomCode: 'R1', bookingDate: DAY, startTime: '10:30', endTime: '11:30', reason: '겹침' }))).toEqual({
      status: 409,
      message: '이미 예약된 시간입니다.',
    })
    const [mine] = await fetchRoomBookings('mine', DAY)
    await saveRoomBooking({ ...mine, startTime: '10:30', endTime: '11:30' })
    expect(api.calls('/room/handleBooking').at(-1)).toMatchObject({ id: mine.id, startTime: '10:30' })
    expect(await fetchRoomBookings('all', DAY)).toEqual([{ ...mine, startTime: '10:30', endTime: '11:30' }])
    await cancelRoomBooking(mine.id)
    expect(api.calls('/room/cancelBooking')).toEqual([{ bookingId: mine.id }])
    expect(await fetchRoomBookings('all', DAY)).toEqual([])
  })

  it("reads the month's attendance lists of the employee", async () => {
    api.attendance = {
      summaries: { '202603': { properWorkingHours: '168', totalTime: 9000, leaveTotalTime: '95', workingHoursRatio: 101.5, status: '초과' } },
      daily: [
        { yymmdd: '20260303', goTime: '202603030858', leaveTime: '202603031810', diffInTime: '540', overTime: 10, capsDaily: { sumtime: 35 } },
        { yymmdd: '20260302', goTime: '', leaveTime: '', basicGo: '0900', basicLeave: '1800', absenceFlag: ' O ' },
        { yymmdd: '' },
      ],
      absences: [
        { curDate: '20260302', bookFlag: '1', note: ' 부산 ' },
        { curDate: '20260302', bookFlag: '3', note: '' },
      ],
      afk: [],
      leaves: [
        { yymmdd: '20260310', gecD001: '20260320', gecD002: '2026032', gecV001: '휴가 > 연차', gecV002: '연차', gecV006: '1' },
        { yymmdd: '20260305', gecD001: '202603130900', gecD002: '202603131300', gecV001: '', gecV002: '', gecV006: 0.5 },
      ],
    }
    const sabun = (await ensureWorkApiSession()).sabun
    expect(await fetchWorkSummary('202603')).toEqual({ properWorkingHours: 168, totalMinutes: 9000, leaveMinutes: 95, workingHoursRatio: 101.5, status: '초과' })
    expect(await fetchWorkSummary('202604')).toBeNull()
    expect(await fetchDailyWorkRecords(sabun, '202603')).toEqual([
      { yymmdd: '20260302', goTime: '', leaveTime: '', basicGo: '0900', basicLeave: '1800', workMinutes: 0, overtimeMinutes: 0, afkMinutes: 0, absence: true },
      { yymmdd: '20260303', goTime: '202603030858', leaveTime: '202603031810', basicGo: '', basicLeave: '', workMinutes: 540, overtimeMinutes: 10, afkMinutes: 35, absence: false },
    ])
    expect([...(await fetchAbsenceRecords(sabun, '202603'))]).toEqual([['20260302', { date: '20260302', bookFlag: '3', note: '' }]])
    expect(await fetchLeaveRecords(sabun, '202603')).toEqual([
      { applyDate: '20260305', startDate: '20260313', endDate: '20260313', category: '휴가', count: 0.5 },
      { applyDate: '20260310', startDate: '20260320', endDate: '', category: '휴가 > 연차', count: 1 },
    ])
    expect(api.calls('/work/dailyGecRecord')).toEqual([{ sabun: '20301', yymm: '202603', criteria: 'apply' }])
  })
})

describe('parseWorkApiEnvelope', () => {
  it.each([
    [{ status: 200, message: ' 완료 ', data: [1] }, { status: 200, message: '완료', data: [1] }],
    [{ status: '409', message: 5 }, { status: 409, message: '', data: null }],
    [{ status: 'OK', data: false }, { status: 0, message: '', data: false }],
    [{ status: Infinity, data: null }, { status: 0, message: '', data: null }],
    [[{ status: 200 }], { status: 0, message: '', data: null }],
    ['text', { status: 0, message: '', data: null }],
    [null, { status: 0, message: '', data: null }],
  ])('%j', (body, envelope) => expect(parseWorkApiEnvelope(body)).toEqual(envelope))
})

describe('validateBooking', () => {
  const now = new Date(2026, 2, 16, 10, 0)
  it.each([
    ['a start 29 minutes ago', '회의', DAY, '09:31', '10:00', null],
    ['a start 31 minutes ago', '회의', DAY, '09:29', '10:00', '이미 지난 시간은 예약할 수 없습니다.'],
    ['an early start tomorrow', '회의', '2026-03-17', '07:00', '07:30', null],
    ['a blank reason before everything else', '  ', DAY, '09:00', '', '회의 목적을 입력하세요.'],
    ['no end time', '회의', DAY, '11:00', '', '예약 종료 시간을 선택하세요.'],
  ])('%s', (_, reason, date, start, end, message) => expect(validateBooking(reason, start, end, date, now)).toBe(message))
})

describe('buildDaySlots', () => {
  it('gives the 24 half-hour starts from 07:00 to 18:30', () => {
    const slots = buildDaySlots()
    expect([slots.length, slots[0], slots[1], slots.at(-1)]).toEqual([24, '07:00', '07:30', '18:30'])
  })
})
