/// The meeting rooms of one day: every room's bookings on a half-hour grid, booking a free slot,
/// and the details, change and cancel of one's own bookings.
import { useMemo, useState } from 'react'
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
import { useWorkApiLoad } from '../useWorkApiLoad'
import { MeetingRoomBookingModal, type BookingFormStart } from './MeetingRoomBookingModal'
import { MeetingRoomGrid } from './MeetingRoomGrid'
import './meetingRoom.css'

const SLOT_STARTS = buildDaySlots()
const FILTERS: readonly [BookingListType, string][] = [
  ['all', '전체'],
  ['mine', '나의 예약'],
]

interface RoomDay {
  rooms: MeetingRoom[]
  /// What the grid places: with the "mine" filter everyone's, so that others' times stay taken.
  placed: RoomBooking[]
  /// The ids the filter shows; null for all.
  shownIds: Set<string> | null
  mySabun: string
}

/// Everyone's bookings with the user's own over them, in start order.
function mergeBookings(everyone: RoomBooking[], mine: RoomBooking[]): RoomBooking[] {
  const byId = new Map(everyone.map((booking) => [booking.id, booking]))
  for (const booking of mine) byId.set(booking.id, booking)
  return [...byId.values()].sort((a, b) => (a.startTime < b.startTime ? -1 : a.startTime > b.startTime ? 1 : 0))
}

/// The rooms and the day's bookings of the filter, with the user's employee number.
async function loadRoomDay(day: string, filter: BookingListType): Promise<RoomDay> {
  const session = await ensureWorkApiSession()
  const [rooms, listed, everyone] = await Promise.all([
    fetchMeetingRooms(),
    fetchRoomBookings(filter, day),
    filter === 'mine' ? fetchRoomBookings('all', day) : null,
  ])
  const placement = everyone
    ? { placed: mergeBookings(everyone, listed), shownIds: new Set(listed.map((booking) => booking.id)) }
    : { placed: listed, shownIds: null }
  return { rooms, ...placement, mySabun: session.sabun }
}

export function MeetingRoomSection() {
  const [day, setDay] = useState(() => formatDateIso(new Date()))
  const [filter, setFilter] = useState<BookingListType>('all')
  const [notice, setNotice] = useState('')
  const [form, setForm] = useState<BookingFormStart | null>(null)
  const { data, loading, error, loadedAt, reload } = useWorkApiLoad(() => loadRoomDay(day, filter), `${day} ${filter}`)

  const today = formatDateIso(new Date())
  const dayLabel = useMemo(() => formatDayLabel(localDate(day)), [day])
  const shownCount = data ? (data.shownIds ? data.shownIds.size : data.placed.length) : 0

  const finish = (message: string) => {
    setForm(null)
    setNotice(message)
    reload()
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
        onReload={reload}
        count={data && loadedAt ? `${shownCount}건 · ${formatTimeHm(loadedAt)} 기준` : null}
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
      {data &&
        (data.rooms.length === 0 ? (
          <div className="qor-integration-empty">사용 중인 회의실이 없습니다.</div>
        ) : (
          <MeetingRoomGrid
            rooms={data.rooms}
            slotStarts={SLOT_STARTS}
            bookings={data.placed}
            shownIds={data.shownIds}
            mySabun={data.mySabun}
            onFreeCell={(roomCode, startTime) => setForm({ mode: 'create', roomCode, startTime })}
            onBooking={(booking) => setForm({ mode: 'details', booking })}
          />
        ))}
      {form && data && (
        <MeetingRoomBookingModal
          rooms={data.rooms}
          day={day}
          dayLabel={dayLabel}
          mySabun={data.mySabun}
          start={form}
          onClose={() => setForm(null)}
          onDone={finish}
        />
      )}
    </div>
  )
}
