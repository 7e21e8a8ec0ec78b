/// The work API's answers as plain records. The service's lists may hold anything; these readers keep
/// only entries that name what identifies them, and put them in a stable order.
import { fieldNumber, fieldText, isJsonObject } from '../../data/jsonFields'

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

const entriesOf = (data: unknown): Entry[] => (Array.isArray(data) ? data.filter(isJsonObject) : [])
const hasText = (entry: Entry, member: string) => fieldText(entry[member]).trim() !== ''
const byText = <T>(key: (record: T) => string) => (a: T, b: T) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0)

/// The rooms in use, in the service's order: a room whose `useFlag` is there and is not "Y" is not.
export function normalizeRooms(data: unknown): MeetingRoom[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'roomCode') && (!('useFlag' in entry) || fieldText(entry.useFlag) === 'Y'))
    .map((entry) => ({
      roomCode: fieldText(entry.roomCode),
      roomName: fieldText(entry.roomName) || fieldText(entry.roomCode),
      borderColor: fieldText(entry.borderColor),
      backgroundColor: fieldText(entry.backgroundColor),
    }))
}

/// The bookings that stand, by start time.
export function normalizeBookings(data: unknown): RoomBooking[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'id') && fieldText(entry.cancelFlag) !== 'Y')
    .map((entry) => ({
      id: fieldText(entry.id),
      roomCode: fieldText(entry.roomCode),
      bookingDate: fieldText(entry.bookingDate),
      startTime: fieldText(entry.startTime),
      endTime: fieldText(entry.endTime),
      employeeId: fieldText(entry.employeeId),
      employeeName: fieldText(entry.employeeName),
      reason: fieldText(entry.reason),
    }))
    .sort(byText((booking) => booking.startTime))
}

export function normalizeSlots(data: unknown): RoomSlot[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'startTime'))
    .map((entry) => ({ startTime: fieldText(entry.startTime), endTime: fieldText(entry.endTime), booked: entry.booked === true }))
    .sort(byText((slot) => slot.startTime))
}

export function normalizeWorkSummary(data: unknown): WorkSummary | null {
  if (!isJsonObject(data)) return null
  return {
    properWorkingHours: fieldNumber(data.properWorkingHours),
    totalMinutes: fieldNumber(data.totalTime),
    leaveMinutes: fieldNumber(data.leaveTotalTime),
    workingHoursRatio: fieldNumber(data.workingHoursRatio),
    status: fieldText(data.status),
  }
}

export function normalizeDailyRecords(data: unknown): DailyWorkRecord[] {
  return entriesOf(data)
    .filter((entry) => hasText(entry, 'yymmdd'))
    .map((entry) => ({
      yymmdd: fieldText(entry.yymmdd),
      goTime: fieldText(entry.goTime),
      leaveTime: fieldText(entry.leaveTime),
      basicGo: fieldText(entry.basicGo),
      basicLeave: fieldText(entry.basicLeave),
      workMinutes: fieldNumber(entry.diffInTime),
      overtimeMinutes: fieldNumber(entry.overTime),
      afkMinutes: isJsonObject(entry.capsDaily) ? fieldNumber(entry.capsDaily.sumtime) : 0,
      absence: fieldText(entry.absenceFlag).trim() === 'O',
    }))
    .sort(byText((record) => record.yymmdd))
}

/// Absences by day (`curDate`); a later entry of a day replaces an earlier one.
export function normalizeAbsences(data: unknown): Map<string, AbsenceRecord> {
  return new Map(
    entriesOf(data).map((entry) => [
      fieldText(entry.curDate),
      { date: fieldText(entry.curDate), bookFlag: fieldText(entry.bookFlag), note: fieldText(entry.note).trim() },
    ]),
  )
}

/// The in-and-out text (`iodata`) of each day (`yymmdd`); a later entry of a day replaces an earlier one.
export function normalizeAfkTexts(data: unknown): Map<string, string> {
  return new Map(entriesOf(data).map((entry) => [fieldText(entry.yymmdd), fieldText(entry.iodata)]))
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
  const head = fieldText(stamp).slice(0, 8)
  return /^\d{8}$/.test(head) ? head : ''
}

export function normalizeLeaveRecords(data: unknown): LeaveRecord[] {
  return entriesOf(data)
    .map((entry) => ({
      applyDate: fieldText(entry.yymmdd),
      startDate: dayOf(entry.gecD001),
      endDate: dayOf(entry.gecD002),
      category: leaveCategory(fieldText(entry.gecV001), fieldText(entry.gecV002)),
      count: fieldNumber(entry.gecV006),
    }))
    .sort(byText((record) => record.applyDate))
}

/// The number of leave days taken by the records.
export function leaveTotalCount(records: readonly LeaveRecord[]): number {
  return records.reduce((total, record) => total + record.count, 0)
}
