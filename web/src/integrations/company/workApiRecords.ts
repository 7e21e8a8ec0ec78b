/// The work API's answers as plain records. The service's lists may hold anything; these readers keep
/// only entries that name what identifies them, and put them in a stable order.

export interface MeetingRoom {
  roomCode: string
  roomName: string
  borderColor: string
  backgroundColor: string
}

export interface RoomBooking {
  id: string
  roomCode: string
  /// "YYYY-MM-DD".
  bookingDate: string
  /// "HH:MM".
  startTime: string
  endTime: string
  employeeId: string
  employeeName: string
  reason: string
}

/// One 30-minute slot of a room's day.
export interface RoomSlot {
  startTime: string
  endTime: string
  booked: boolean
}

export interface WorkSummary {
  properWorkingHours: number
  totalMinutes: number
  leaveMinutes: number
  workingHoursRatio: number
  /// For example "초과", "적절", "부족".
  status: string
}

export interface DailyWorkRecord {
  /// YYYYMMDD.
  yymmdd: string
  /// 12-digit stamps YYYYMMDDHHMM, or "".
  goTime: string
  leaveTime: string
  /// Scheduled times as HHMM.
  basicGo: string
  basicLeave: string
  workMinutes: number
  overtimeMinutes: number
  afkMinutes: number
  absence: boolean
}

export interface AbsenceRecord {
  date: string
  bookFlag: string
  note: string
}

export interface LeaveRecord {
  applyDate: string
  /// YYYYMMDD, or "".
  startDate: string
  endDate: string
  category: string
  count: number
}

type Entry = Record<string, unknown>

/// A member as text: strings unchanged, missing or null as "", anything else as its text.
export function readText(value: unknown): string {
  if (value === undefined || value === null) return ''
  return typeof value === 'string' ? value : String(value)
}

/// A member as a number: finite numbers and texts of one; anything else 0.
export function readNumber(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(number) ? number : 0
}

const isEntry = (value: unknown): value is Entry => typeof value === 'object' && value !== null && !Array.isArray(value)
const entriesOf = (data: unknown): Entry[] => (Array.isArray(data) ? data.filter(isEntry) : [])
const hasText = (entry: Entry, member: string) => readText(entry[member]).trim() !== ''
const byText = <T>(key: (record: T) => string) => (a: T, b: T) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0)

/// The rooms in use, in the service's order: a room whose `useFlag` is there and is not "Y" is not.
export function normalizeRooms(data: unknown): MeetingRoom[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'roomCode') && (!('useFlag' in entry) || readText(entry.useFlag) === 'Y'))
    .map((entry) => ({
      roomCode: readText(entry.roomCode),
      roomName: readText(entry.roomName) || readText(entry.roomCode),
      borderColor: readText(entry.borderColor),
      backgroundColor: readText(entry.backgroundColor),
    }))
}

/// The bookings that stand, by start time.
export function normalizeBookings(data: unknown): RoomBooking[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'id') && readText(entry.cancelFlag) !== 'Y')
    .map((entry) => ({
      id: readText(entry.id),
      roomCode: readText(entry.roomCode),
      bookingDate: readText(entry.bookingDate),
      startTime: readText(entry.startTime),
      endTime: readText(entry.endTime),
      employeeId: readText(entry.employeeId),
      employeeName: readText(entry.employeeName),
      reason: readText(entry.reason),
    }))
    .sort(byText((booking) => booking.startTime))
}

export function normalizeSlots(data: unknown): RoomSlot[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'startTime'))
    .map((entry) => ({ startTime: readText(entry.startTime), endTime: readText(entry.endTime), booked: entry.booked === true }))
    .sort(byText((slot) => slot.startTime))
}

export function normalizeWorkSummary(data: unknown): WorkSummary | null {
  if (!isEntry(data)) return null
  return {
    properWorkingHours: readNumber(data.properWorkingHours),
    totalMinutes: readNumber(data.totalTime),
    leaveMinutes: readNumber(data.leaveTotalTime),
    workingHoursRatio: readNumber(data.workingHoursRatio),
    status: readText(data.status),
  }
}

export function normalizeDailyRecords(data: unknown): DailyWorkRecord[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'yymmdd'))
    .map((entry) => ({
      yymmdd: readText(entry.yymmdd),
      goTime: readText(entry.goTime),
      leaveTime: readText(entry.leaveTime),
      basicGo: readText(entry.basicGo),
      basicLeave: readText(entry.basicLeave),
      workMinutes: readNumber(entry.diffInTime),
      overtimeMinutes: readNumber(entry.overTime),
      afkMinutes: isEntry(entry.capsDaily) ? readNumber(entry.capsDaily.sumtime) : 0,
      absence: readText(entry.absenceFlag).trim() === 'O',
    }))
    .sort(byText((record) => record.yymmdd))
}

/// Absences by day (`curDate`); a later entry of a day replaces an earlier one.
export function normalizeAbsences(data: unknown): Map<string, AbsenceRecord> {
  return new Map(
    entriesOf(data).map((entry) => [
      readText(entry.curDate),
      { date: readText(entry.curDate), bookFlag: readText(entry.bookFlag), note: readText(entry.note).trim() },
    ]),
  )
}

/// The in-and-out text (`iodata`) of each day (`yymmdd`); a later entry of a day replaces an earlier one.
export function normalizeAfkTexts(data: unknown): Map<string, string> {
  return new Map(entriesOf(data).map((entry) => [readText(entry.yymmdd), readText(entry.iodata)]))
}

/// "휴가 > 연차 > 반차" from a ">"-separated path and its leaf; the leaf is left out when it repeats
/// the path's last part.
export function leaveCategory(path: string, leaf: string): string {
  const parts = path
    .split('>')
    .map((part) => part.trim())
    .filter(Boolean)
  const last = leaf.trim()
  if (last && last !== parts[parts.length - 1]) parts.push(last)
  return parts.length > 0 ? parts.join(' > ') : '휴가'
}

const dayOf = (stamp: unknown) => {
  const head = readText(stamp).slice(0, 8)
  return /^\d{8}$/.test(head) ? head : ''
}

export function normalizeLeaveRecords(data: unknown): LeaveRecord[] {
  return entriesOf(data)
    .map((entry) => ({
      applyDate: readText(entry.yymmdd),
      startDate: dayOf(entry.gecD001),
      endDate: dayOf(entry.gecD002),
      category: leaveCategory(readText(entry.gecV001), readText(entry.gecV002)),
      count: readNumber(entry.gecV006),
    }))
    .sort(byText((record) => record.applyDate))
}

/// The number of leave days taken by the records.
export function leaveTotalCount(records: readonly LeaveRecord[]): number {
  return records.reduce((total, record) => total + record.count, 0)
}
