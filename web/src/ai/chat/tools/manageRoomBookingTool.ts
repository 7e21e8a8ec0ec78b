/// manage_room_booking: books a meeting room or cancels the user's own booking, each after the user
/// approved the card.
import {
  cancelRoomBooking,
  ensureWorkApiSession,
  fetchMeetingRooms,
  fetchRoomBookings,
  saveRoomBooking,
  toHm,
  toMinutes,
  validateBooking,
  WorkApiError,
} from '../../../integrations/company/workApi'
import type { ChatTool, ToolContext, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { askConfirm, CANCELLED } from '../toolConfirm'
import { markOnce } from '../turnMarks'
import { vazConfigured } from './connectionChecks'
import { badRoomDate, resolveRoom, roomNameOf } from './meetingRooms'
import { actionFailure, answeringFailures } from './serviceFailure'
import { isDayText } from './toolDates'

const CONFLICT_STATUS = 409

/// "HH:MM" of one or two hour digits and minutes on the half hour, or null.
export function normalizeTime(text: string): string | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(text.trim())
  if (!match) return null
  const hour = Number(match[1])
  const minute = Number(match[2])
  if (hour > 23 || minute > 59 || minute % 30 !== 0) return null
  return toHm(hour * 60 + minute)
}

async function create(args: Record<string, unknown>, date: string, ctx: ToolContext): Promise<ToolResult> {
  const roomName = argString(args, 'room')
  const start = normalizeTime(argString(args, 'start_time'))
  if (!roomName || !start) {
    return { content: '예약에는 회의실 이름과 30분 단위 시작 시각(HH:MM)이 필요하다. 빠졌거나 형식이 어긋난 항목을 사용자에게 한 문장으로 되물어라.' }
  }
  const endArg = argString(args, 'end_time')
  const end = endArg ? normalizeTime(endArg) : toHm(toMinutes(start) + 60)
  if (!end || end <= start) return { content: '종료 시각이 올바르지 않다. 시작 이후의 30분 단위 시각(HH:MM)이어야 한다.' }
  const reason = argString(args, 'reason')
  const refusal = validateBooking(reason, start, end, date)
  if (refusal) return { content: `예약할 수 없다. 사유: ${refusal} 이 사유를 사용자에게 알려라.` }
  ctx.onProgress('회의실 확인 중')
  const room = resolveRoom(await fetchMeetingRooms(), roomName)
  if (typeof room === 'string') return { content: room }
  if (!markOnce(ctx, `create-booking:${room.roomCode}:${date}:${start}`)) return { content: '같은 예약을 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' }
  const approved = await askConfirm(ctx, {
    title: '회의실을 예약할까요?',
    rows: [
      { label: '회의실', value: room.roomName },
      { label: '일시', value: `${date} ${start}~${end}` },
      { label: '목적', value: reason },
    ],
    confirmLabel: '예약',
    danger: false,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('회의실 예약 중')
  try {
    await saveRoomBooking({ roomCode: room.roomCode, bookingDate: date, startTime: start, endTime: end, reason })
  } catch (error) {
    if (error instanceof WorkApiError && error.status === CONFLICT_STATUS) {
      return { content: '그 시간에 이미 다른 예약이 있어 예약하지 못했다. get_meeting_rooms로 빈 시간대를 조회해 사용자에게 다른 시간을 제안하라.' }
    }
    throw error
  }
  return {
    terminal: true,
    content: `'${room.roomName}'을(를) ${date} ${start}~${end}에 예약했어요.`,
    card: { kind: 'rows', title: '회의실 예약됨', rows: [{ label: room.roomName, value: `${date} ${start}~${end} · ${reason}` }] },
  }
}

async function cancel(args: Record<string, unknown>, date: string, ctx: ToolContext): Promise<ToolResult> {
  const bookingId = argString(args, 'booking_id')
  if (!bookingId) return { content: '취소할 예약의 bookingId가 없다. get_meeting_rooms로 먼저 조회해 확인하라. id를 지어내지 마라.' }
  ctx.onProgress('예약 확인 중')
  const [rooms, bookings, session] = await Promise.all([fetchMeetingRooms(), fetchRoomBookings('all', date), ensureWorkApiSession()])
  const booking = bookings.find((entry) => entry.id === bookingId)
  if (!booking) return { content: `${date}에 bookingId=${bookingId}인 예약이 없다. 이미 취소됐거나 날짜가 다를 수 있다.` }
  if (booking.employeeId !== session.sabun) {
    return { content: `그 예약은 ${booking.employeeName}님의 예약이라 취소할 수 없다. 본인 예약만 취소할 수 있다고 사용자에게 알려라.` }
  }
  if (!markOnce(ctx, `cancel-booking:${bookingId}`)) return { content: '이 예약은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' }
  const roomName = roomNameOf(rooms, booking.roomCode)
  const approved = await askConfirm(ctx, {
    title: '회의실 예약을 취소할까요?',
    rows: [
      { label: '회의실', value: roomName },
      { label: '일시', value: `${booking.bookingDate} ${booking.startTime}~${booking.endTime}` },
      ...(booking.reason ? [{ label: '목적', value: booking.reason }] : []),
    ],
    confirmLabel: '예약 취소',
    danger: true,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('예약 취소 중')
  await cancelRoomBooking(bookingId)
  return { terminal: true, content: `'${roomName}' ${booking.startTime}~${booking.endTime} 예약을 취소했어요.` }
}

async function run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const date = argString(args, 'date')
  if (!isDayText(date)) return { content: badRoomDate(date) }
  const action = argString(args, 'action')
  if (action === 'create') return create(args, date, ctx)
  if (action === 'cancel') return cancel(args, date, ctx)
  return { content: `알 수 없는 action이다: ${action}. create·cancel 중 하나여야 한다.` }
}

export const manageRoomBookingTool: ChatTool = {
  name: 'manage_room_booking',
  description: [
    '회의실을 예약(create)하거나 본인 예약을 취소(cancel)한다("내일 10시 회의실 예약해줘"). 취소에는 get_meeting_rooms로 조회한 bookingId를 그대로 쓰고, id를 지어내지 마라.',
    '둘 다 확인 카드를 보여 주고 사용자가 승인한 뒤에만 실행된다. 시각은 07:00~19:00 사이 30분 단위다.',
    '구글 캘린더 일정은 manage_calendar_event를 쓴다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      action: { type: 'string', enum: ['create', 'cancel'], description: 'create=예약, cancel=취소' },
      date: { type: 'string', description: '날짜 YYYY-MM-DD (취소에도 필요하다). 상대 날짜는 날짜로 바꿔 넘긴다' },
      room: { type: 'string', description: 'create: 회의실 이름' },
      start_time: { type: 'string', description: 'create: 시작 HH:MM (30분 단위)' },
      end_time: { type: 'string', description: 'create: 종료 HH:MM (기본 시작 1시간 뒤)' },
      reason: { type: 'string', description: 'create: 회의 목적 (필수)' },
      booking_id: { type: 'string', description: 'cancel: get_meeting_rooms의 bookingId' },
    },
    required: ['action', 'date'],
  },
  isAvailable: vazConfigured,
  run: answeringFailures([WorkApiError], actionFailure, run),
}
