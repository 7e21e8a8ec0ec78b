/// The maker's work API: meeting rooms and their bookings, and the user's attendance records, signed
/// in with the intranet account. The session lives in memory for the life of the page.
import { localDate } from '../../data/calendarDays'
import { pad2 } from '../../data/localTime'
import { getAppSettings } from '../../data/settings/settingsStore'
import { appFetch } from '../../host/appFetch'
import { bearerHeader, decodeJwtPayload } from './jwt'
import {
  normalizeAbsences,
  normalizeAfkTexts,
  normalizeBookings,
  normalizeDailyRecords,
  normalizeLeaveRecords,
  normalizeRooms,
  normalizeSlots,
  normalizeWorkSummary,
  type AbsenceRecord,
  type DailyWorkRecord,
  type LeaveRecord,
  type MeetingRoom,
  type RoomBooking,
  type RoomSlot,
  type WorkSummary,
} from './workApiRecords'
import { fieldNumber } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

export * from './workApiFormat'
export { leaveCategory, leaveTotalCount } from './workApiRecords'
export type { AbsenceRecord, DailyWorkRecord, LeaveRecord, MeetingRoom, RoomBooking, RoomSlot, WorkSummary } from './workApiRecords'

export const WORK_API_BASE = 'https://workapi.lumora.example'
/// First slot of the meeting-room grid, 07:00.
export const GRID_START_MIN = 420
export const SLOT_MIN = 30
/// Starts 07:00 to 18:30; the grid ends at 19:00.
export const SLOT_COUNT = 24

const JSON_HEADERS = { Accept: 'application/json', 'Content-Type': 'application/json' }
const CONNECT_TIMEOUT_MS = 10_000
const BOOKING_GRACE_MS = 30 * 60_000

export const VAZ_ACCOUNT_REQUIRED_MESSAGE = 'VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.'
const UNREACHABLE_MESSAGE = '사내 업무 서버에 연결할 수 없습니다.'

/// The signed-in user: the API's token and, from its claims, the employee number and name.
export interface WorkApiSession {
  token: string
  sabun: string
  name: string
}

/// Every answer of the service: its own status, a message and the data.
export interface WorkApiEnvelope {
  status: number
  message: string
  data: unknown
}

/// A failure of the work API; the message is shown to the user, `status` is the service's code
/// (or the HTTP status, 0 when none applies).
export class WorkApiError extends ServiceError {
  override name = 'WorkApiError'
}

/// The envelope of a parsed answer; anything but an object reads as status 0 with no data.
export function parseWorkApiEnvelope(body: unknown): WorkApiEnvelope {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return { status: 0, message: '', data: null }
  const answer = body as Record<string, unknown>
  return {
    status: fieldNumber(answer.status),
    message: typeof answer.message === 'string' ? answer.message.trim() : '',
    data: 'data' in answer ? answer.data : null,
  }
}

async function postJson(url: string, body: unknown, headers: Record<string, string>): Promise<{ httpStatus: number; envelope: WorkApiEnvelope }> {
  let response: Response
  try {
    response = await appFetch(url, { method: 'POST', headers, body: JSON.stringify(body), connectTimeout: CONNECT_TIMEOUT_MS })
  } catch {
    throw new WorkApiError(UNREACHABLE_MESSAGE)
  }
  let parsed: unknown = null
  try {
    parsed = JSON.parse(await response.text())
  } catch {
    // Not JSON: read as an empty envelope, so the HTTP status speaks.
  }
  return { httpStatus: response.status, envelope: parseWorkApiEnvelope(parsed) }
}

let session: WorkApiSession | null = null
let signingIn: Promise<WorkApiSession> | null = null

const claimText = (value: unknown) => (typeof value === 'string' ? value : '')

/// Signs in with the stored intranet account and keeps the session. The envelope decides, whatever
/// the HTTP status says.
export async function loginWorkApi(): Promise<WorkApiSession> {
  const settings = await getAppSettings()
  const id = (settings.vaz_login_id ?? '').trim()
  const pwd = settings.vaz_password ?? ''
  if (!id || !pwd) throw new WorkApiError(VAZ_ACCOUNT_REQUIRED_MESSAGE)
  const { httpStatus, envelope } = await postJson(`${WORK_API_BASE}/auth/login`, { id, pwd }, JSON_HEADERS)
  const token = typeof envelope.data === 'string' ? envelope.data : ''
  if (envelope.status !== 200 || !token.trim()) {
    throw new WorkApiError(envelope.message || `사내 업무 서버 로그인에 실패했습니다 (HTTP ${httpStatus})`, envelope.status || httpStatus)
  }
  const payload = decodeJwtPayload(token) ?? {}
  session = { token, sabun: claimText(payload.sub), name: claimText(payload.userName) }
  return session
}

/// The session, signing in when there is none; concurrent first callers share one sign-in.
export function ensureWorkApiSession(): Promise<WorkApiSession> {
  if (session) return Promise.resolve(session)
  signingIn ??= loginWorkApi().finally(() => {
    signingIn = null
  })
  return signingIn
}

/// Forgets the session and any sign-in in flight; tests start each case signed out.
export function resetWorkApiSessionForTests(): void {
  session = null
  signingIn = null
}

/// POSTs to a path of the API with the session's token and gives the envelope's data. A 401 signs
/// in again and repeats the request once.
export async function workApiPost(path: string, body: Record<string, unknown>): Promise<unknown> {
  for (let attempt = 0; ; attempt++) {
    const used = await ensureWorkApiSession()
    const { httpStatus, envelope } = await postJson(`${WORK_API_BASE}${path}`, body, { ...JSON_HEADERS, Authorization: bearerHeader(used.token) })
    const code = envelope.status || httpStatus
    if (code === 200) return envelope.data
    if (code === 401 && attempt === 0) {
      // A parallel request may have signed in again already; its fresh session stays.
      if (session === used) session = null
      continue
    }
    throw new WorkApiError(envelope.message || `요청에 실패했습니다 (HTTP ${httpStatus})`, code)
  }
}

/// The meeting rooms in use.
export async function fetchMeetingRooms(): Promise<MeetingRoom[]> {
  return normalizeRooms(await workApiPost('/room/roomType', { flag: 'useOnly' }))
}

/// "all" lists everyone's bookings, "mine" the user's own.
export type BookingListType = 'all' | 'mine'

/// The bookings of one day ("YYYY-MM-DD"), by start time.
export async function fetchRoomBookings(type: BookingListType, date: string): Promise<RoomBooking[]> {
  return normalizeBookings(await workApiPost('/room/bookingListByType', { type, startDate: date, endDate: date }))
}

/// The slots of one room on one day, each telling whether it is booked.
export async function fetchAvailableTimes(roomCode: string, date: string): Promise<RoomSlot[]> {
  return normalizeSlots(await workApiPost('/room/availableTimes', { roomCode, bookingDate: date }))
}

/// A booking to make, or with `id` one to change.
export interface BookingDraft {
  id?: string
  roomCode: string
  bookingDate: string
  startTime: string
  endTime: string
  reason: string
}

/// Makes or changes a booking; a time taken meanwhile fails with status 409.
export async function saveRoomBooking(booking: BookingDraft): Promise<void> {
  const { id, roomCode, bookingDate, startTime, endTime, reason } = booking
  await workApiPost('/room/handleBooking', { roomCode, bookingDate, startTime, endTime, reason, ...(id ? { id } : {}) })
}

export async function cancelRoomBooking(bookingId: string): Promise<void> {
  await workApiPost('/room/cancelBooking', { bookingId })
}

/// The month's (YYYYMM) attendance summary, or null when the service has none yet.
export async function fetchWorkSummary(yymm: string): Promise<WorkSummary | null> {
  return normalizeWorkSummary(await workApiPost('/work/personalMonthlyAttendance', { yymm }))
}

export async function fetchDailyWorkRecords(sabun: string, yymm: string): Promise<DailyWorkRecord[]> {
  return normalizeDailyRecords(await workApiPost('/work/dailyWorkRecord', { sabun, yymm }))
}

/// The month's absences by day (YYYYMMDD).
export async function fetchAbsenceRecords(sabun: string, yymm: string): Promise<Map<string, AbsenceRecord>> {
  return normalizeAbsences(await workApiPost('/work/dailyAbsenceRecord', { sabun, yymm }))
}

/// The month's in-and-out texts of time away from the desk, by day (YYYYMMDD).
export async function fetchAfkRecords(sabun: string, yymm: string): Promise<Map<string, string>> {
  return normalizeAfkTexts(await workApiPost('/work/dailyAfkRecord', { sabun, yymm }))
}

/// The leave applied for in the month, by application day.
export async function fetchLeaveRecords(sabun: string, yymm: string): Promise<LeaveRecord[]> {
  return normalizeLeaveRecords(await workApiPost('/work/dailyGecRecord', { sabun, yymm, criteria: 'apply' }))
}

/// Minutes since midnight of "H:MM" or "HH:MM"; NaN for anything else.
export function toMinutes(time: string): number {
  const match = /^(\d{1,2}):(\d{2})$/.exec(time.trim())
  return match ? Number(match[1]) * 60 + Number(match[2]) : NaN
}

/// "HH:MM" of minutes since midnight.
export function toHm(minutes: number): string {
  return `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`
}

/// The 24 slot starts of the grid, "07:00" to "18:30".
export function buildDaySlots(): string[] {
  return Array.from({ length: SLOT_COUNT }, (_, i) => toHm(GRID_START_MIN + i * SLOT_MIN))
}

/// Why a booking cannot be sent, or null. A start up to 30 minutes ago is still accepted, for a
/// meeting that has just begun.
export function validateBooking(reason: string, startTime: string, endTime: string, date: string, now: Date = new Date()): string | null {
  if (!reason.trim()) return '회의 목적을 입력하세요.'
  if (!endTime) return '예약 종료 시간을 선택하세요.'
  const start = toMinutes(startTime)
  const startsAt = Number.isNaN(start) ? NaN : localDate(date, toHm(start)).getTime()
  if (now.getTime() - startsAt > BOOKING_GRACE_MS) return '이미 지난 시간은 예약할 수 없습니다.'
  return null
}
