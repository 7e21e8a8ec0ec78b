/// The booking form: a booking's details, changing the user's own booking, or booking a free slot.
/// End times are limited to the free run after the start.
import { CalendarClock, LoaderCircle } from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react'
import {
  cancelRoomBooking,
  fetchAvailableTimes,
  saveRoomBooking,
  validateBooking,
  WorkApiError,
  type MeetingRoom,
  type RoomBooking,
  type RoomSlot,
} from '../../../integrations/company/workApi'
import { endTimeOptions } from './roomGrid'
import { workApiMessage } from '../workApiMessage'

/// How the form opens: to book a free slot, or on a booking's details.
export type BookingFormStart = { mode: 'create'; roomCode: string; startTime: string } | { mode: 'details'; booking: RoomBooking }

type Mode = 'details' | 'change' | 'create'

const TITLES: Record<Mode, string> = { details: '예약 정보', change: '예약 수정', create: '회의실 예약' }

export interface MeetingRoomBookingModalProps {
  rooms: readonly MeetingRoom[]
  /// "YYYY-MM-DD".
  day: string
  dayLabel: string
  mySabun: string
  start: BookingFormStart
  onClose(): void
  /// A booking was made, changed or cancelled; the notice tells which.
  onDone(notice: string): void
}

export function MeetingRoomBookingModal({ rooms, day, dayLabel, mySabun, start, onClose, onDone }: MeetingRoomBookingModalProps) {
  const booking = start.mode === 'details' ? start.booking : null
  const startTime = booking ? booking.startTime : start.mode === 'create' ? start.startTime : ''
  const [mode, setMode] = useState<Mode>(start.mode)
  const [roomCode, setRoomCode] = useState(booking ? booking.roomCode : start.mode === 'create' ? start.roomCode : '')
  const [reason, setReason] = useState(booking?.reason ?? '')
  const [slots, setSlots] = useState<RoomSlot[] | null>(null)
  const [endTime, setEndTime] = useState('')
  const [slotReload, setSlotReload] = useState(0)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const dialog = useRef<HTMLDivElement>(null)

  useEffect(() => dialog.current?.focus(), [])

  // The booking being changed frees its own slots only in its own room and day.
  const changing = mode === 'change' && booking && booking.roomCode === roomCode && booking.bookingDate === day ? booking : null
  const options = slots ? endTimeOptions(slots, startTime, changing) : []

  useEffect(() => {
    if (mode === 'details') return
    let current = true
    setSlots(null)
    setEndTime('')
    fetchAvailableTimes(roomCode, day).then(
      (loaded) => {
        if (!current) return
        setSlots(loaded)
        const offered = endTimeOptions(loaded, startTime, changing)
        setEndTime(booking && offered.includes(booking.endTime) ? booking.endTime : (offered[0] ?? ''))
      },
      (failure: unknown) => {
        if (!current) return
        setError(workApiMessage(failure))
        setSlots([])
      },
    )
    return () => {
      current = false
    }
    // `changing` follows from mode, room and day, which are here already.
  }, [mode, roomCode, day, slotReload])

  const roomName = (code: string) => rooms.find((room) => room.roomCode === code)?.roomName ?? code
  const isMine = booking !== null && mySabun !== '' && booking.employeeId === mySabun

  const save = async () => {
    const problem = validateBooking(reason, startTime, endTime, day, new Date())
    if (problem) return setError(problem)
    setBusy(true)
    setError('')
    try {
      await saveRoomBooking({ id: mode === 'change' ? booking?.id : undefined, roomCode, bookingDate: day, startTime, endTime, reason: reason.trim() })
      onDone(mode === 'change' ? '예약이 수정되었습니다. 예약 확인 문자(LMS)가 발송됩니다.' : '예약이 완료되었습니다. 예약 확인 문자(LMS)가 발송됩니다.')
    } catch (failure) {
      setBusy(false)
      setError(workApiMessage(failure))
      // Someone took the time meanwhile: show what is still free.
      if (failure instanceof WorkApiError && failure.status === 409) setSlotReload((n) => n + 1)
    }
  }

  const cancel = async () => {
    if (!booking || !window.confirm('이 예약을 취소할까요? 취소하면 되돌릴 수 없습니다.')) return
    setBusy(true)
    setError('')
    try {
      await cancelRoomBooking(booking.id)
      onDone('예약이 취소되었습니다.')
    } catch (failure) {
      setBusy(false)
      setError(workApiMessage(failure))
    }
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return
    event.preventDefault()
    event.stopPropagation()
    onClose()
  }
  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div ref={dialog} className="task-modal room-modal" role="dialog" aria-label={TITLES[mode]} tabIndex={-1} onKeyDown={onKeyDown}>
        <div className="task-modal-header">
          <CalendarClock size={16} />
          <h3>{TITLES[mode]}</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        {mode === 'details' && booking ? (
          <>
            <dl className="room-modal-details">
              {[
                ['회의실', roomName(booking.roomCode)],
                ['날짜', dayLabel],
                ['시간', `${booking.startTime} ~ ${booking.endTime}`],
                ['예약자', booking.employeeName],
                ['목적', booking.reason],
              ].map(([label, value]) => (
                <div key={label} className="room-modal-row">
                  <dt>{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
            {error && <div className="room-modal-error" role="alert">{error}</div>}
            {isMine && (
              <div className="qor-room-modal-actions">
                <button type="button" className="qor-room-btn" disabled={busy} onClick={() => setMode('change')}>
                  수정
                </button>
                <button type="button" className="qor-room-btn" disabled={busy} onClick={() => void cancel()}>
                  예약 취소
                </button>
              </div>
            )}
          </>
        ) : (
          <>
            <div className="room-modal-form">
              <label className="room-modal-row">
                <span>회의실</span>
                <select className="qor-room-input" aria-label="회의실" value={roomCode} disabled={busy} onChange={(event) => setRoomCode(event.target.value)}>
                  {rooms.map((room) => (
                    <option key={room.roomCode} value={room.roomCode}>
                      {room.roomName}
                    </option>
                  ))}
                </select>
                <span className="room-modal-day">{dayLabel}</span>
              </label>
              <label className="room-modal-row">
                <span>시간</span>
                <span className="room-modal-start">{startTime} ~</span>
                <select
                  className="qor-room-input"
                  aria-label="종료 시간"
                  value={endTime}
                  disabled={busy || slots === null || options.length === 0}
                  onChange={(event) => setEndTime(event.target.value)}
                >
                  {options.map((end) => (
                    <option key={end} value={end}>
                      {end}
                    </option>
                  ))}
                </select>
                {slots === null && (
                  <span className="room-modal-loading">
                    <LoaderCircle size={12} className="spin" aria-hidden="true" /> 예약 가능 시간을 확인하는 중…
                  </span>
                )}
              </label>
              <label className="room-modal-row">
                <span>목적</span>
                <input
                  className="qor-room-input"
                  type="text"
                  value={reason}
                  disabled={busy}
                  placeholder="회의 목적을 입력해 주세요"
                  onChange={(event) => setReason(event.target.value)}
                />
              </label>
            </div>
            {slots !== null && options.length === 0 && (
              <div className="room-modal-warning">이 회의실은 {startTime}에 이미 예약이 있습니다. 다른 시간이나 회의실을 선택하세요.</div>
            )}
            <div className="room-modal-hint">종료 시각은 시작 30분 후부터 다음 예약 전까지 30분 단위로 고를 수 있습니다.</div>
            {error && <div className="room-modal-error" role="alert">{error}</div>}
            <div className="qor-room-modal-actions">
              <button
                type="button"
                className="qor-room-btn qor-room-btn-primary"
                disabled={busy || slots === null || options.length === 0}
                onClick={() => void save()}
              >
                {mode === 'change' ? '수정하기' : '예약하기'}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  )
}
