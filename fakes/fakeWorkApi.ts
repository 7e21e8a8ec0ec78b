// A fake of the maker's work API: the intranet-account login, the meeting rooms with their bookings
// held in memory, and one employee's attendance lists. Every answer is the service's envelope
// {status, message, data}. HTTPS under the API's host name with a test CA (end-to-end), or plain
// HTTP on 127.0.0.1 with `redirects` for page tests.
import type { ServerResponse } from 'node:http'
import { answerGate, type AnswerGate } from './answerGate'
import { json, makeJwt } from './fakeCompany'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

export const WORK_API_HOST = 'workapi.lumora.example'

export interface WorkApiAccount {
  password: string
  /** The token's `sub` claim; left out of the token when undefined. */
  sabun?: string
  name: string
}

export interface WorkApiRoom {
  roomCode: string
  roomName: string
  borderColor?: string
  backgroundColor?: string
  useFlag?: string
}

export interface WorkApiBooking {
  id: string
  roomCode: string
  bookingDate: string
  startTime: string
  endTime: string
  employeeId: string
  employeeName: string
  reason: string
  cancelFlag: 'Y' | 'N'
}

/** The attendance lists of the signed-in employee, as the service answers them (members by their
 *  service names); each list is cut to the asked month by its date member. */
export interface WorkApiAttendance {
  /** Month (YYYYMM) to its summary object. */
  summaries: Record<string, Record<string, unknown>>
  daily: Record<string, unknown>[]
  absences: Record<string, unknown>[]
  afk: Record<string, unknown>[]
  leaves: Record<string, unknown>[]
}

export interface FakeWorkApi {
  server: FakeServer
  redirects: Record<string, string>
  /** Login id to password and the employee the token names. */
  accounts: Map<string, WorkApiAccount>
  rooms: WorkApiRoom[]
  bookings: WorkApiBooking[]
  attendance: WorkApiAttendance
  /** The next authorised request is answered 401 and its token forgotten, as after an expiry. */
  unauthorizedOnce: boolean
  /** The HTTP status of a successful login; the envelope says 200 whatever it is. */
  loginHttpStatus: number
  /** Authorised requests this picks wait at `gate` before they are answered. */
  holdBack: ((path: string, body: Record<string, string>) => boolean) | null
  gate: AnswerGate
  logins: () => LoggedRequest[]
  /** Requests to one path, their bodies parsed. */
  calls: (path: string) => Record<string, unknown>[]
}

const SLOT_STARTS = Array.from({ length: 24 }, (_, i) => 420 + i * 30)
const hm = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`
const minutesOf = (time: string) => {
  const [h, m] = time.split(':').map(Number)
  return h * 60 + m
}

function envelope(response: ServerResponse, status: number, data: unknown, message = ''): void {
  json(response, status === 200 ? 200 : status, { status, message, data })
}

export async function startFakeWorkApi(options: { ca?: TestCa } = {}): Promise<FakeWorkApi> {
  const server = await startFakeServer(options.ca ? { hostname: WORK_API_HOST, ca: options.ca } : {})
  const tokens = new Map<string, WorkApiAccount>()
  let nextBooking = 1
  const fake: FakeWorkApi = {
    server,
    redirects: { [`https://${WORK_API_HOST}`]: server.origin },
    accounts: new Map(),
    rooms: [],
    bookings: [],
    attendance: { summaries: {}, daily: [], absences: [], afk: [], leaves: [] },
    unauthorizedOnce: false,
    loginHttpStatus: 200,
    holdBack: null,
    gate: answerGate(),
    logins: () => server.requests.filter((request) => request.path === '/auth/login'),
    calls: (path) => server.requests.filter((request) => request.path === path).map((request) => JSON.parse(request.body.toString('utf8') || '{}')),
  }
  const bodyOf = (request: LoggedRequest) => JSON.parse(request.body.toString('utf8') || '{}') as Record<string, string>

  server.on('POST', '/auth/login', (request, response) => {
    const { id, pwd } = bodyOf(request)
    const account = fake.accounts.get(id)
    if (!account || account.password !== pwd) return json(response, 200, { status: 401, message: '아이디 또는 비밀번호가 일치하지 않습니다.', data: null })
    const token = makeJwt({ ...(account.sabun === undefined ? {} : { sub: account.sabun }), userName: account.name, n: tokens.size + 1 })
    tokens.set(token, account)
    json(response, fake.loginHttpStatus, { status: 200, message: '', data: token })
  })

  /** Routes a path behind the bearer check; the handler gets the caller's account and the body. */
  const authorised = (path: string, handle: (who: WorkApiAccount, body: Record<string, string>, response: ServerResponse) => void) =>
    server.on('POST', path, async (request, response) => {
      const token = String(request.headers.authorization ?? '').replace(/^Bearer /, '')
      const who = tokens.get(token)
      if (!who || fake.unauthorizedOnce) {
        fake.unauthorizedOnce = false
        tokens.delete(token)
        return envelope(response, 401, null, '인증이 만료되었습니다.')
      }
      const body = bodyOf(request)
      if (fake.holdBack?.(path, body)) await fake.gate.passed()
      handle(who, body, response)
    })

  const active = () => fake.bookings.filter((booking) => booking.cancelFlag !== 'Y')
  const overlaps = (booking: Pick<WorkApiBooking, 'roomCode' | 'bookingDate' | 'startTime' | 'endTime'>, except?: string) =>
    active().some(
      (other) =>
        other.id !== except &&
        other.roomCode === booking.roomCode &&
        other.bookingDate === booking.bookingDate &&
        minutesOf(other.startTime) < minutesOf(booking.endTime) &&
        minutesOf(booking.startTime) < minutesOf(other.endTime),
    )

  authorised('/room/roomType', (_, __, response) => envelope(response, 200, fake.rooms))
  authorised('/room/bookingListByType', (who, body, response) =>
    envelope(
      response,
      200,
      fake.bookings.filter(
        (booking) =>
          booking.bookingDate >= body.startDate && booking.bookingDate <= body.endDate && (body.type !== 'mine' || booking.employeeId === who.sabun),
      ),
    ),
  )
  authorised('/room/availableTimes', (_, body, response) =>
    envelope(
      response,
      200,
      SLOT_STARTS.map((start) => ({
        startTime: hm(start),
        endTime: hm(start + 30),
        booked: overlaps({ roomCode: body.roomCode, bookingDate: body.bookingDate, startTime: hm(start), endTime: hm(start + 30) }),
      })),
    ),
  )
  authorised('/room/handleBooking', (who, body, response) => {
    const { id, roomCode, bookingDate, startTime, endTime, reason } = body
    if (!roomCode || !bookingDate || !startTime || !endTime || !reason?.trim()) return envelope(response, 400, null, '필수 값이 누락되었습니다.')
    const existing = id ? fake.bookings.find((booking) => booking.id === id && booking.cancelFlag !== 'Y') : undefined
    if (id && !existing) return envelope(response, 404, null, '예약을 찾을 수 없습니다.')
    if (existing && existing.employeeId !== who.sabun) return envelope(response, 403, null, '본인 예약만 수정할 수 있습니다.')
    if (overlaps({ roomCode, bookingDate, startTime, endTime }, id)) return envelope(response, 409, null, '이미 예약된 시간입니다.')
    if (existing) Object.assign(existing, { roomCode, bookingDate, startTime, endTime, reason })
    else {
      fake.bookings.push({ id: `B${nextBooking++}`, roomCode, bookingDate, startTime, endTime, reason, employeeId: who.sabun ?? '', employeeName: who.name, cancelFlag: 'N' })
    }
    envelope(response, 200, null, '예약되었습니다.')
  })
  authorised('/room/cancelBooking', (who, body, response) => {
    const booking = fake.bookings.find((candidate) => candidate.id === body.bookingId && candidate.cancelFlag !== 'Y')
    if (!booking) return envelope(response, 404, null, '예약을 찾을 수 없습니다.')
    if (booking.employeeId !== who.sabun) return envelope(response, 403, null, '본인 예약만 취소할 수 있습니다.')
    booking.cancelFlag = 'Y'
    envelope(response, 200, null)
  })

  authorised('/work/personalMonthlyAttendance', (_, body, response) => envelope(response, 200, fake.attendance.summaries[body.yymm] ?? null))
  const monthList = (path: string, list: () => Record<string, unknown>[], dateMember: string) =>
    authorised(path, (who, body, response) =>
      envelope(response, 200, body.sabun === (who.sabun ?? '') ? list().filter((entry) => String(entry[dateMember] ?? '').startsWith(body.yymm)) : []),
    )
  monthList('/work/dailyWorkRecord', () => fake.attendance.daily, 'yymmdd')
  monthList('/work/dailyAbsenceRecord', () => fake.attendance.absences, 'curDate')
  monthList('/work/dailyAfkRecord', () => fake.attendance.afk, 'yymmdd')
  monthList('/work/dailyGecRecord', () => fake.attendance.leaves, 'yymmdd')
  return fake
}
