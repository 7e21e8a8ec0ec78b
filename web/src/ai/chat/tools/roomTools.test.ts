import { beforeEach, describe, expect, it, vi } from 'vitest'
import { WorkApiError, type BookingDraft, type MeetingRoom, type RoomBooking, type RoomSlot } from '../../../integrations/company/workApi'
import { makeToolContext } from '../testing/toolContext'
import { freeRanges, getMeetingRoomsTool } from './getMeetingRoomsTool'
import { manageRoomBookingTool, normalizeTime } from './manageRoomBookingTool'

// The work API as the room tools see it: rooms, one day's bookings, slots, the signed-in employee,
// every save and cancel, and the status the next save fails with.
const fake = vi.hoisted(() => ({
  rooms: [] as MeetingRoom[],
  bookings: [] as RoomBooking[],
  slots: [] as RoomSlot[],
  saved: [] as BookingDraft[],
  cancelled: [] as string[],
  saveFailure: 0,
}))

vi.mock('../../../integrations/company/workApi', async (original) => ({
  ...(await original<typeof import('../../../integrations/company/workApi')>()),
  ensureWorkApiSession: async () => ({ token: 't', sabun: '20301', name: '김하나' }),
  fetchMeetingRooms: async () => fake.rooms,
  fetchRoomBookings: async (_type: string, date: string) => fake.bookings.filter((booking) => booking.bookingDate === date),
  fetchAvailableTimes: async () => fake.slots,
  saveRoomBooking: async (draft: BookingDraft) => {
    if (fake.saveFailure) throw new WorkApiError(fake.saveFailure === 409 ? '이미 예약된 시간입니다.' : '서버 오류', fake.saveFailure)
    fake.saved.push(draft)
  },
  cancelRoomBooking: async (id: string) => void fake.cancelled.push(id),
}))

const DAY = '2099-03-02'
const room = (roomCode: string, roomName: string): MeetingRoom => ({ roomCode, roomName, borderColor: '', backgroundColor: '' })
const booking = (id: string, fields: Partial<RoomBooking> = {}): RoomBooking => ({
  id,
  roomCode: 'R1',
  bookingDate: DAY,
  startTime: '10:00',
  endTime: '11:00',
  employeeId: '20301',
  employeeName: '김하나',
  reason: '주간 회의',
  ...fields,
})
const slot = (startTime: string, booked = false, endTime = ''): RoomSlot => ({ startTime, endTime, booked })

beforeEach(() => {
  fake.rooms = [room('R1', '대회의실'), room('R2', '소회의실 A'), room('R3', '소회의실 B')]
  fake.bookings = [booking('b1'), booking('b2', { roomCode: 'R2', startTime: '14:00', endTime: '15:00', employeeId: '30100', employeeName: '이둘', reason: '' })]
  fake.slots = [slot('09:00'), slot('09:30'), slot('10:00', true), slot('10:30', true), slot('11:00', false, '11:30')]
  fake.saved = []
  fake.cancelled = []
  fake.saveFailure = 0
})

const book = (args: Record<string, unknown>, ctx = makeToolContext('', [true])) =>
  manageRoomBookingTool.run({ action: 'create', date: DAY, room: '대회의실', reason: '기획 회의', ...args }, ctx)

describe('get_meeting_rooms', () => {
  it('lists the rooms and the day’s bookings, marking the user’s own', async () => {
    const ctx = makeToolContext()
    const result = await getMeetingRoomsTool.run({ date: DAY }, ctx)
    expect(ctx.progress).toEqual([`${DAY} 회의실 예약 조회 중`])
    expect(result.content.split('\n')).toEqual([
      '회의실 목록: 대회의실(roomCode=R1), 소회의실 A(roomCode=R2), 소회의실 B(roomCode=R3)',
      `${DAY} 예약 2건:`,
      '- [bookingId=b1 roomCode=R1] 10:00~11:00 대회의실 · 김하나(본인) · 주간 회의',
      '- [bookingId=b2 roomCode=R2] 14:00~15:00 소회의실 A · 이둘',
      '이 목록이 곧 조회 결과다. 여기 없는 예약을 지어내지 마라. 예약·취소가 필요하면 위 roomCode·bookingId 값을 manage_room_booking에 그대로 넘겨라.',
    ])
    expect(result.card).toEqual({
      kind: 'rows',
      title: `회의실 예약 ${DAY} · 2건`,
      rows: [
        { label: '대회의실 · 김하나', value: '10:00~11:00 · 주간 회의' },
        { label: '소회의실 A · 이둘', value: '14:00~15:00' },
      ],
    })
  })

  it('with a room, shows only its bookings and its free times merged', async () => {
    const result = await getMeetingRoomsTool.run({ date: DAY, room: '대회의' }, makeToolContext())
    expect(result.content).toContain(`${DAY} 예약 1건:\n- [bookingId=b1`)
    expect(result.content).toContain("'대회의실' 빈 시간대(30분 단위): 09:00~10:00, 11:00~11:30")
  })

  it.each([
    ['소회의실', "'소회의실' 회의실을 특정하지 못했다. 회의실 목록: 대회의실, 소회의실 A, 소회의실 B. 이 중 무엇인지 사용자에게 되물어라."],
    ['강당', "'강당' 회의실을 특정하지 못했다. 회의실 목록: 대회의실, 소회의실 A, 소회의실 B. 이 중 무엇인지 사용자에게 되물어라."],
  ])('asks back for a room name %j that names no single room', async (name, content) => {
    expect(await getMeetingRoomsTool.run({ date: DAY, room: name }, makeToolContext())).toEqual({ content })
  })

  it('merges free slots and says when a room is full', () => {
    expect(freeRanges([slot('07:00'), slot('07:30', false, '08:00'), slot('08:00', true), slot('18:30')])).toEqual(['07:00~08:00', '18:30~19:00'])
    expect(freeRanges([slot('07:00', true)])).toEqual([])
  })
})

describe('manage_room_booking create', () => {
  it('books 9:00 without an end as 09:00~10:00 after approval', async () => {
    const ctx = makeToolContext('', [true])
    const result = await book({ start_time: '9:00' }, ctx)
    expect(ctx.confirmations).toEqual([
      {
        title: '회의실을 예약할까요?',
        rows: [
          { label: '회의실', value: '대회의실' },
          { label: '일시', value: `${DAY} 09:00~10:00` },
          { label: '목적', value: '기획 회의' },
        ],
        confirmLabel: '예약',
        danger: false,
      },
    ])
    expect(fake.saved).toEqual([{ roomCode: 'R1', bookingDate: DAY, startTime: '09:00', endTime: '10:00', reason: '기획 회의' }])
    expect(result).toEqual({
      terminal: true,
      content: `'대회의실'을(를) ${DAY} 09:00~10:00에 예약했어요.`,
      card: { kind: 'rows', title: '회의실 예약됨', rows: [{ label: '대회의실', value: `${DAY} 09:00~10:00 · 기획 회의` }] },
    })
  })

  it('neither asks nor books an identical second create in the turn', async () => {
    const ctx = makeToolContext('', [true])
    await book({ start_time: '09:00' }, ctx)
    expect(await book({ start_time: '9:00' }, ctx)).toEqual({ content: '같은 예약을 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' })
    expect(ctx.confirmations).toHaveLength(1)
    expect(fake.saved).toHaveLength(1)
  })

  it.each([
    [{ start_time: '09:15' }, '예약에는 회의실 이름과 30분 단위 시작 시각(HH:MM)이 필요하다. 빠졌거나 형식이 어긋난 항목을 사용자에게 한 문장으로 되물어라.'],
    [{ start_time: '09:00', room: '' }, '예약에는 회의실 이름과 30분 단위 시작 시각(HH:MM)이 필요하다. 빠졌거나 형식이 어긋난 항목을 사용자에게 한 문장으로 되물어라.'],
    [{ start_time: '10:00', end_time: '10:00' }, '종료 시각이 올바르지 않다. 시작 이후의 30분 단위 시각(HH:MM)이어야 한다.'],
    [{ start_time: '10:00', end_time: '10:45' }, '종료 시각이 올바르지 않다. 시작 이후의 30분 단위 시각(HH:MM)이어야 한다.'],
    [{ start_time: '10:00', reason: '' }, '예약할 수 없다. 사유: 회의 목적을 입력하세요. 이 사유를 사용자에게 알려라.'],
    [{ start_time: '10:00', date: '2020-01-01' }, '예약할 수 없다. 사유: 이미 지난 시간은 예약할 수 없습니다. 이 사유를 사용자에게 알려라.'],
    [{ start_time: '10:00', date: '2099-3-2' }, "날짜 형식이 올바르지 않다 (date=2099-3-2). 'YYYY-MM-DD'로 넘겨라."],
    [{ action: 'move' }, '알 수 없는 action이다: move. create·cancel 중 하나여야 한다.'],
  ])('refuses %j before asking', async (args, content) => {
    const ctx = makeToolContext()
    expect(await book(args, ctx)).toEqual({ content })
    expect(ctx.confirmations).toEqual([])
    expect(fake.saved).toEqual([])
  })

  it.each([
    [409, '그 시간에 이미 다른 예약이 있어 예약하지 못했다. get_meeting_rooms로 빈 시간대를 조회해 사용자에게 다른 시간을 제안하라.'],
    [500, '실행하지 못했다. 사유: 서버 오류 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.'],
  ])('answers a save failing with %i without claiming success', async (status, content) => {
    fake.saveFailure = status
    expect(await book({ start_time: '10:00' })).toEqual({ content })
  })

  it.each([
    ['9:00', '09:00'],
    ['09:30', '09:30'],
    ['23:30', '23:30'],
    ['24:00', null],
    ['9:15', null],
    ['0900', null],
    ['9시', null],
  ])('normalises %j to %j', (text, time) => expect(normalizeTime(text)).toBe(time))
})

describe('manage_room_booking cancel', () => {
  const cancel = (args: Record<string, unknown>, ctx = makeToolContext('', [true])) => manageRoomBookingTool.run({ action: 'cancel', date: DAY, ...args }, ctx)

  it('cancels the user’s own booking after a danger card, once per turn', async () => {
    const ctx = makeToolContext('', [true])
    expect(await cancel({ booking_id: 'b1' }, ctx)).toEqual({ terminal: true, content: "'대회의실' 10:00~11:00 예약을 취소했어요." })
    expect(ctx.confirmations).toEqual([
      {
        title: '회의실 예약을 취소할까요?',
        rows: [
          { label: '회의실', value: '대회의실' },
          { label: '일시', value: `${DAY} 10:00~11:00` },
          { label: '목적', value: '주간 회의' },
        ],
        confirmLabel: '예약 취소',
        danger: true,
      },
    ])
    expect(fake.cancelled).toEqual(['b1'])
    expect(await cancel({ booking_id: 'b1' }, ctx)).toEqual({ content: '이 예약은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' })
    expect(fake.cancelled).toEqual(['b1'])
  })

  it.each([
    [{ booking_id: 'b2' }, '그 예약은 이둘님의 예약이라 취소할 수 없다. 본인 예약만 취소할 수 있다고 사용자에게 알려라.'],
    [{ booking_id: 'b9' }, `${DAY}에 bookingId=b9인 예약이 없다. 이미 취소됐거나 날짜가 다를 수 있다.`],
    [{}, '취소할 예약의 bookingId가 없다. get_meeting_rooms로 먼저 조회해 확인하라. id를 지어내지 마라.'],
  ])('refuses %j before any confirmation', async (args, content) => {
    const ctx = makeToolContext()
    expect(await cancel(args, ctx)).toEqual({ content })
    expect(ctx.confirmations).toEqual([])
    expect(fake.cancelled).toEqual([])
  })
})
