import { describe, expect, it } from 'vitest'
import { buildDaySlots, type RoomBooking, type RoomSlot } from '../../../integrations/company/workApi'
import { buildRoomCells, endTimeOptions, slotFreeMap } from './roomGrid'

const booking = (id: string, startTime: string, endTime: string): RoomBooking => ({
  id,
  roomCode: 'R1',
  bookingDate: '2026-03-16',
  startTime,
  endTime,
  employeeId: '20301',
  employeeName: '김하나',
  reason: '회의',
})

/// The grid column as text: "09:00 a×2" for a booking's first cell, covered and free cells left out.
function column(bookings: RoomBooking[]): string {
  const slots = buildDaySlots()
  return buildRoomCells(slots, bookings)
    .map((cell, row) => (cell.kind === 'start' ? `${slots[row]} ${cell.booking.id}×${cell.span}` : cell.kind === 'covered' ? `(${cell.booking.id})` : ''))
    .filter(Boolean)
    .join(' ')
}

describe('buildRoomCells', () => {
  it.each([
    ['a booking inside two slots', [booking('a', '09:10', '09:50')], '09:00 a×2 (a)'],
    ['a booking that begins before the grid', [booking('a', '06:00', '07:30')], '07:00 a×1'],
    ['a booking after the grid', [booking('a', '19:00', '20:00')], ''],
    ['a booking up to the grid end', [booking('a', '18:00', '21:00')], '18:00 a×2 (a)'],
    ['an overlapping later booking', [booking('a', '10:00', '11:00'), booking('b', '10:30', '11:30')], '10:00 a×2 (a) 11:00 b×1'],
    ['a later booking wholly inside an earlier one', [booking('a', '10:00', '11:00'), booking('b', '10:00', '10:30')], '10:00 a×2 (a)'],
    ['a later booking pushed below a long one', [booking('a', '10:00', '12:00'), booking('b', '11:00', '13:00')], '10:00 a×4 (a) (a) (a) 12:00 b×2 (b)'],
    ['times that do not read or run backwards', [booking('a', '', '10:00'), booking('b', '11:00', '10:00'), booking('c', '12:00', '12:00')], ''],
  ])('%s', (_, bookings, text) => {
    // Bookings come in start order, as the client sorts them.
    expect(column([...bookings].sort((x, y) => (x.startTime < y.startTime ? -1 : x.startTime > y.startTime ? 1 : 0)))).toBe(text)
  })

  it('starts at 07:00 without slots and gives no cells', () => {
    expect(buildRoomCells([], [booking('a', '07:00', '08:00')])).toEqual([])
  })
})

/// Slots from 09:00 to 12:00, booked where the text says "x": "..xx.." books 10:00 and 10:30.
function slots(pattern: string, ends = true): RoomSlot[] {
  return [...pattern].map((mark, index) => {
    const start = 540 + index * 30
    const hm = (m: number) => `${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`
    return { startTime: hm(start), endTime: ends ? hm(start + 30) : '', booked: mark === 'x' }
  })
}

describe('endTimeOptions', () => {
  const own = booking('own', '10:00', '11:00')
  it.each([
    ['a free run up to the next booking', slots('..xx..'), '09:00', null, ['09:30', '10:00']],
    ['a start that is booked', slots('..xx..'), '10:00', null, []],
    ['a start that is not a slot', slots('......'), '08:30', null, []],
    ['the last slot of the day', slots('......'), '11:30', null, ['12:00']],
    ["the changed booking's own slots", slots('..xx.x'), '10:00', own, ['10:30', '11:00', '11:30']],
    ["the changed booking's slots from before it", slots('..xx..'), '09:00', own, ['09:30', '10:00', '10:30', '11:00', '11:30', '12:00']],
    ['a slot without an end', slots('......', false), '11:00', null, ['11:30', '12:00']],
  ])('%s', (_, list, start, changing, ends) => expect(endTimeOptions(list, start, changing)).toEqual(ends))

  it('counts only the changed booking as free, not a booking next to it', () => {
    expect(slotFreeMap(slots('.xxxx.'), booking('own', '10:00', '11:00'))).toEqual([true, false, true, true, false, true])
  })
})
