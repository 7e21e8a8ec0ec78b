/// What the meeting-room tools share: finding a room by name and the line of one booking.
import type { MeetingRoom, RoomBooking } from '../../../integrations/company/workApi'

/// The room of that exact name, else the single one whose name contains it (ignoring case); else
/// the model's question back with the room list.
export function resolveRoom(rooms: readonly MeetingRoom[], name: string): MeetingRoom | string {
  const exact = rooms.find((room) => room.roomName === name)
  if (exact) return exact
  const wanted = name.toLowerCase()
  const partial = rooms.filter((room) => room.roomName.toLowerCase().includes(wanted))
  if (wanted && partial.length === 1) return partial[0]
  return `'${name}' 회의실을 특정하지 못했다. 회의실 목록: ${rooms.map((room) => room.roomName).join(', ')}. 이 중 무엇인지 사용자에게 되물어라.`
}

export function roomNameOf(rooms: readonly MeetingRoom[], code: string): string {
  return rooms.find((room) => room.roomCode === code)?.roomName || code
}

export function describeBooking(booking: RoomBooking, rooms: readonly MeetingRoom[], mySabun: string): string {
  return (
    `- [bookingId=${booking.id} roomCode=${booking.roomCode}] ${booking.startTime}~${booking.endTime} ${roomNameOf(rooms, booking.roomCode)} · ` +
    `${booking.employeeName}${booking.employeeId === mySabun ? '(본인)' : ''}${booking.reason ? ` · ${booking.reason}` : ''}`
  )
}

/// The model's correction for a booking date in another form than "YYYY-MM-DD".
export const badRoomDate = (date: string) => `날짜 형식이 올바르지 않다 (date=${date}). 'YYYY-MM-DD'로 넘겨라.`
