/// The meeting rooms of one day: every room's bookings on a half-hour grid, booking a free slot,
/// and the details, change and cancel of one's own bookings.
import { useEffect, useMemo, useState } from 'react'
import { addDays, localDate } from '../../../data/calendarDays'
import { formatDateIso, formatTimeHm } from '../../../data/localTime'
import {
  buildDaySlots,
  ensureWorkApiSession,
  fetchMeetingRooms,
  fetchRoomBookings,
  formatDayLabel,
  type BookingListType,
  type MeetingRoom,
  type RoomBooking,
} from '../../../integrations/company/workApi'
import { WorkApiToolbar } from '../WorkApiToolbar'
import { workApiMessage } from '../workApiMessage'
import { MeetingRoomBookingModal, type BookingFormStart } from './MeetingRoomBookingModal'
import { MeetingRoomGrid } from './MeetingRoomGrid'
import './meetingRoom.css'

const SLOT_STARTS = buildDaySlots()
const FILTERS: readonly [BookingListType, string][] = [
  ['all', '전체'],
  ['mine', '나의 예약'],
]

interface DayBookings {
  /// What the grid places: with the "mine" filter everyone's, so that others' times stay taken.
  placed: RoomBooking[]
  /// The ids the filter shows; null for all.
  shownIds: Set<string> | null
}

/// Everyone's bookings with the user's own over them, in start order.
function mergeBookings(everyone: RoomBooking[], mine: RoomBooking[]): RoomBooking[] {
  const byId = new Map(everyone.map((booking) => [booking.id, booking]))
  for (const booking of mine) byId.set(booking.id, booking)
  return [...byId.values()].sort((a, b) => (a.startTime < b.startTime ? -1 : a.startTime > b.startTime ? 1 : 0))
}

export function MeetingRoomSection() {
  const [day, setDay] = useState(() => formatDateIso(new Date()))
  const [filter, setFilter] = useState<BookingListType>('all')
  const [refresh, setRefresh] = useState(0)
  const [rooms, setRooms] = useState<MeetingRoom[]>([])
  const [bookings, setBookings] = useState<DayBookings | null>(null)
  const [mySabun, setMySabun] = useState('')
  const [loadedAt, setLoadedAt] = useState('')
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState('')
  const [notice, setNotice] = useState('')
  const [form, setForm] = useState<BookingFormStart | null>(null)

  useEffect(() => {
    let current = true
    setLoading(true)
    setError('')
    void (async () => {
      try {
        const session = await ensureWorkApiSession()
        const [roomList, listed, everyone] = await Promise.all([
          fetchMeetingRooms(),
          fetchRoomBookings(filter, day),
          filter === 'mine' ? fetchRoomBookings('all', day) : null,
        ])
        // A load for a day or filter the user has left behind is dropped.
        if (!current) return
        setRooms(roomList)
        setBookings(everyone ? { placed: mergeBookings(everyone, listed), shownIds: new Set(listed.map((booking) => booking.id)) } : { placed: listed, shownIds: null })
        setMySabun(session.sabun)
        setLoadedAt(formatTimeHm(new Date()))
      } catch (failure) {
        if (!current) return
        setBookings(null)
        setError(workApiMessage(failure))
      } finally {
        if (current) setLoading(false)
      }
    })()
    return () => {
      current = false
    }
  }, [day, filter, refresh])

  const today = formatDateIso(new Date())
  const dayLabel = useMemo(() => formatDayLabel(localDate(day)), [day])
  const shownCount = bookings ? (bookings.shownIds ? bookings.shownIds.size : bookings.placed.length) : 0

  const finish = (message: string) => {
    setForm(null)
    setNotice(message)
    setRefresh((n) => n + 1)
  }

  return (
    <div className="room-section">
      <div className="task-settings-note">
        VAZ 계정으로 로그인해 회의실 예약 현황을 조회하고 예약합니다. 빈 칸을 클릭하면 예약, 예약 칸을 클릭하면 상세를 볼 수 있습니다. 등록·수정하면 예약 확인
        문자(LMS)가 발송됩니다.
      </div>
      <WorkApiToolbar
        label={dayLabel}
        isCurrent={day === today}
        previousTitle="이전 날짜"
        nextTitle="다음 날짜"
        currentLabel="오늘"
        onStep={(step) => setDay(addDays(day, step))}
        onCurrent={() => setDay(formatDateIso(new Date()))}
        loading={loading}
        onReload={() => setRefresh((n) => n + 1)}
        count={bookings ? `${shownCount}건${loadedAt ? ` · ${loadedAt} 기준` : ''}` : null}
      >
        <span className="room-filter" role="group" aria-label="예약 보기">
          {FILTERS.map(([value, label]) => (
            <button
              type="button"
              key={value}
              className={filter === value ? 'qor-room-btn active' : 'qor-room-btn'}
              aria-pressed={filter === value}
              onClick={() => setFilter(value)}
            >
              {label}
            </button>
          ))}
        </span>
      </WorkApiToolbar>
      {notice && <div className="task-settings-saved">{notice}</div>}
      {error && (
        <div className="report-error" role="alert">
          {error}
        </div>
      )}
      {bookings &&
        (rooms.length === 0 ? (
          <div className="qor-integration-empty">사용 중인 회의실이 없습니다.</div>
        ) : (
          <MeetingRoomGrid
            rooms={rooms}
            slotStarts={SLOT_STARTS}
            bookings={bookings.placed}
            shownIds={bookings.shownIds}
            mySabun={mySabun}
            onFreeCell={(roomCode, startTime) => setForm({ mode: 'create', roomCode, startTime })}
            onBooking={(booking) => setForm({ mode: 'details', booking })}
          />
        ))}
      {form && (
        <MeetingRoomBookingModal
          rooms={rooms}
          day={day}
          dayLabel={dayLabel}
          mySabun={mySabun}
          start={form}
          onClose={() => setForm(null)}
          onDone={finish}
        />
      )}
    </div>
  )
}
