/// Where bookings sit on the meeting-room grid, and which end times a booking form may offer.
import { GRID_START_MIN, SLOT_MIN, toHm, toMinutes, type RoomBooking, type RoomSlot } from '../../../integrations/company/workApi'

/// One room's cell in one slot row: free, the first cell of a booking spanning `span` rows, or a
/// row further down that booking.
export type RoomCell = { kind: 'free' } | { kind: 'start'; booking: RoomBooking; span: number } | { kind: 'covered'; booking: RoomBooking }

/// The cells of one room, one per slot start, for its bookings in start order. A booking that runs
/// into an earlier one begins below it and is cut at the next taken cell.
export function buildRoomCells(slotStarts: readonly string[], bookings: readonly RoomBooking[]): RoomCell[] {
  const cells: RoomCell[] = slotStarts.map(() => ({ kind: 'free' }))
  const base = slotStarts.length > 0 ? toMinutes(slotStarts[0]) : GRID_START_MIN
  for (const booking of bookings) {
    const start = toMinutes(booking.startTime)
    const end = toMinutes(booking.endTime)
    if (Number.isNaN(start) || Number.isNaN(end) || end <= start) continue
    const first = Math.max(0, Math.floor((start - base) / SLOT_MIN))
    const after = Math.min(cells.length, Math.ceil((end - base) / SLOT_MIN))
    let at = first
    while (at < after && cells[at].kind !== 'free') at++
    if (at >= after) continue
    let span = 1
    while (at + span < after && cells[at + span].kind === 'free') span++
    cells[at] = { kind: 'start', booking, span }
    for (let row = at + 1; row < at + span; row++) cells[row] = { kind: 'covered', booking }
  }
  return cells
}

/// Per slot, whether a form may use it: not booked, or booked by the booking being changed itself.
export function slotFreeMap(slots: readonly RoomSlot[], changing: RoomBooking | null): boolean[] {
  const ownStart = changing ? toMinutes(changing.startTime) : NaN
  const ownEnd = changing ? toMinutes(changing.endTime) : NaN
  return slots.map((slot) => {
    if (!slot.booked) return true
    const start = toMinutes(slot.startTime)
    return start >= ownStart && start < ownEnd
  })
}

/// The end times a booking from `startTime` may have: the ends of its slot and of the free slots
/// that follow it without a gap. Nothing when the start's slot is missing or taken.
export function endTimeOptions(slots: readonly RoomSlot[], startTime: string, changing: RoomBooking | null): string[] {
  const free = slotFreeMap(slots, changing)
  const start = toMinutes(startTime)
  const first = slots.findIndex((slot) => toMinutes(slot.startTime) === start)
  if (first < 0) return []
  const ends: string[] = []
  for (let at = first; at < slots.length && free[at]; at++) {
    const slot = slots[at]
    ends.push(slot.endTime || toHm(toMinutes(slot.startTime) + SLOT_MIN))
  }
  return ends
}
