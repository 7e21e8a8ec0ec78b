/// get_meeting_rooms: the company's meeting rooms, one day's bookings and a room's free times.
import { ensureWorkApiSession, fetchAvailableTimes, fetchMeetingRooms, fetchRoomBookings, SLOT_MIN, toHm, toMinutes, WorkApiError, type RoomSlot } from '../../../integrations/company/workApi'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { vazConfigured } from './connectionChecks'
import { badRoomDate, describeBooking, resolveRoom, roomNameOf } from './meetingRooms'
import { actionFailure, answeringFailures } from './serviceFailure'
import { isDayText, todayText } from './toolDates'

const CARD_ROWS = 10

/// Runs of free slots merged into "start~end" ranges; a slot without an end lasts 30 minutes.
export function freeRanges(slots: readonly RoomSlot[]): string[] {
  const ranges: { start: string; end: string }[] = []
  for (const slot of slots) {
    if (slot.booked) continue
    const end = slot.endTime || toHm(toMinutes(slot.startTime) + SLOT_MIN)
    const last = ranges[ranges.length - 1]
    if (last && last.end === slot.startTime) last.end = end
    else ranges.push({ start: slot.startTime, end })
  }
  return ranges.map((range) => `${range.start}~${range.end}`)
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const date = argString(args, 'date') || todayText()
  if (!isDayText(date)) return { content: badRoomDate(date) }
  const roomName = argString(args, 'room')
  ctx.onProgress(`${date} 회의실 예약 조회 중`)
  const [rooms, bookings, session] = await Promise.all([fetchMeetingRooms(), fetchRoomBookings('all', date), ensureWorkApiSession()])
  let room = null
  if (roomName) {
    const found = resolveRoom(rooms, roomName)
    if (typeof found === 'string') return { content: found }
    room = found
  }
  const shown = room ? bookings.filter((booking) => booking.roomCode === room.roomCode) : bookings
  const lines = [`회의실 목록: ${rooms.map((entry) => `${entry.roomName}(roomCode=${entry.roomCode})`).join(', ')}`]
  if (shown.length > 0) lines.push(`${date} 예약 ${shown.length}건:`, ...shown.map((booking) => describeBooking(booking, rooms, session.sabun)))
  else lines.push(`${date}에는 ${room ? `'${room.roomName}' ` : ''}예약이 없다.`)
  if (room) {
    const free = freeRanges(await fetchAvailableTimes(room.roomCode, date))
    lines.push(free.length > 0 ? `'${room.roomName}' 빈 시간대(30분 단위): ${free.join(', ')}` : `'${room.roomName}'은(는) ${date}에 빈 시간이 없다.`)
  }
  lines.push('이 목록이 곧 조회 결과다. 여기 없는 예약을 지어내지 마라. 예약·취소가 필요하면 위 roomCode·bookingId 값을 manage_room_booking에 그대로 넘겨라.')
  const result: ToolResult = { grounded: true, content: lines.join('\n') }
  if (shown.length > 0) {
    result.card = {
      kind: 'rows',
      title: `회의실 예약 ${date} · ${shown.length}건`,
      rows: shown.slice(0, CARD_ROWS).map((booking) => ({
        label: `${roomNameOf(rooms, booking.roomCode)} · ${booking.employeeName}`,
        value: `${booking.startTime}~${booking.endTime}${booking.reason ? ` · ${booking.reason}` : ''}`,
      })),
    }
  }
  return result
}

export const getMeetingRoomsTool: ChatTool = {
  name: 'get_meeting_rooms',
  description: [
    '회사 회의실 목록과 하루의 예약 현황을 조회한다("내일 회의실 예약 현황", "대회의실 오후에 비어 있어?"). 회의실 이름을 주면 그 방의 빈 시간대도 알려 준다.',
    '예약·취소는 여기서 조회한 뒤 manage_room_booking으로 한다. 사내망 전용.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      date: { type: 'string', description: '날짜 YYYY-MM-DD (기본 오늘)' },
      room: { type: 'string', description: '회의실 이름 (빈 시간대를 볼 때)' },
    },
  },
  isAvailable: vazConfigured,
  run: answeringFailures([WorkApiError], actionFailure, run),
}
