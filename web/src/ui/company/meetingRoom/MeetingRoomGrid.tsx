/// The day grid of all meeting rooms: one column per room, one row per half hour, bookings spanning
/// their rows in the room's colours.
import type { MeetingRoom, RoomBooking } from '../../../integrations/company/workApi'
import { buildRoomCells } from './roomGrid'

export const FALLBACK_BG = '#eef4ff'
export const FALLBACK_BORDER = '#5b8def'

export interface MeetingRoomGridProps {
  rooms: readonly MeetingRoom[]
  slotStarts: readonly string[]
  /// Every booking placed on the grid, in start order.
  bookings: readonly RoomBooking[]
  /// The bookings whose details are shown; the others are drawn taken and closed. Null shows all.
  shownIds: ReadonlySet<string> | null
  mySabun: string
  onFreeCell(roomCode: string, startTime: string): void
  onBooking(booking: RoomBooking): void
}

export function MeetingRoomGrid({ rooms, slotStarts, bookings, shownIds, mySabun, onFreeCell, onBooking }: MeetingRoomGridProps) {
  const columns = rooms.map((room) => buildRoomCells(slotStarts, bookings.filter((booking) => booking.roomCode === room.roomCode)))
  return (
    <div className="room-grid-scroll">
      <table className="room-grid" aria-label="회의실 예약 현황">
        <thead>
          <tr>
            <th className="room-grid-corner" />
            {rooms.map((room) => (
              <th key={room.roomCode} scope="col">
                <span className="room-grid-dot" style={{ background: room.borderColor || FALLBACK_BORDER }} aria-hidden="true" />
                {room.roomName}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {slotStarts.map((slot, row) => {
            const fullHour = slot.endsWith(':00')
            return (
              <tr key={slot} className={fullHour ? 'room-grid-hour' : 'room-grid-half'}>
                <th scope="row" className="room-grid-time">
                  {fullHour ? slot : ''}
                </th>
                {rooms.map((room, column) => {
                  const cell = columns[column][row]
                  if (cell.kind === 'covered') return null
                  if (cell.kind === 'free') {
                    return (
                      <td key={room.roomCode} className="room-cell room-cell-free">
                        <button type="button" aria-label={`${room.roomName} ${slot} 예약`} onClick={() => onFreeCell(room.roomCode, slot)} />
                      </td>
                    )
                  }
                  const { booking, span } = cell
                  if (shownIds && !shownIds.has(booking.id)) {
                    return <td key={room.roomCode} rowSpan={span} className="room-cell room-cell-taken" title="예약됨" aria-label="예약됨" />
                  }
                  const mine = mySabun !== '' && booking.employeeId === mySabun
                  return (
                    <td
                      key={room.roomCode}
                      rowSpan={span}
                      className={mine ? 'room-cell room-cell-booking mine' : 'room-cell room-cell-booking'}
                      style={{ background: room.backgroundColor || FALLBACK_BG, borderLeft: `3px solid ${room.borderColor || FALLBACK_BORDER}` }}
                    >
                      <button type="button" title={`${booking.startTime}~${booking.endTime} ${booking.employeeName} · ${booking.reason}`} onClick={() => onBooking(booking)}>
                        <span className="room-booking-name">
                          {booking.employeeName}
                          {mine && <span className="room-booking-me">나</span>}
                        </span>
                        <span className="room-booking-reason">{booking.reason}</span>
                      </button>
                    </td>
                  )
                })}
              </tr>
            )
          })}
        </tbody>
      </table>
    </div>
  )
}
