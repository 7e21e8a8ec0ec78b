// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeWorkApi, type FakeWorkApi, type WorkApiBooking } from '@fakes/fakeWorkApi'
import { addDays } from '../../../data/calendarDays'
import { formatDateIso } from '../../../data/localTime'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { resetWorkApiSessionForTests } from '../../../integrations/company/workApi'
import { MeetingRoomSection } from './MeetingRoomSection'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let api: FakeWorkApi
const today = formatDateIso(new Date())
const tomorrow = addDays(today, 1)

const booking = (fields: Partial<WorkApiBooking>): WorkApiBooking => ({
  id: 'x1',
  roomCode: 'R1',
  bookingDate: tomorrow,
  startTime: '10:00',
  endTime: '11:00',
  employeeId: '30100',
  employeeName: '박민수',
  reason: '외부 미팅',
  cancelFlag: 'N',
  ...fields,
})

beforeEach(async () => {
  resetWorkApiSessionForTests()
  api = await startFakeWorkApi()
  api.accounts.set('kim.vaz', { password: 'vaz pw', sabun: '20301', name: '김하나' })
  api.rooms = [
    { roomCode: 'R1', roomName: '대회의실', borderColor: '#d33', backgroundColor: '#fde' },
    { roomCode: 'R2', roomName: '소회의실' },
  ]
  installFakeHttp(kit.bridge, api.redirects)
  await updateAppSettings({ vaz_login_id: 'kim.vaz', vaz_password: 'vaz pw' })
})
afterEach(async () => {
  cleanup()
  vi.restoreAllMocks()
  await api.server.close()
})

// Role queries over a grid of 48 buttons are slow on a busy machine; plain selectors find the same.
const grid = () => document.querySelector<HTMLElement>('table.room-grid')!
const count = () => document.querySelector('.workapi-count')?.textContent ?? ''
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!
const endOptions = () => [...within(dialog()).getByLabelText<HTMLSelectElement>('종료 시간').options].map((option) => option.value)

async function showTomorrow() {
  render(<MeetingRoomSection />)
  await waitFor(() => expect(count()).toMatch(/^\d+건 · \d\d:\d\d 기준$/))
  fireEvent.click(button('다음 날짜'))
  await waitFor(() => expect(api.calls('/room/bookingListByType').at(-1)).toMatchObject({ startDate: tomorrow }))
  await waitFor(() => expect(button('새로고침')).toHaveProperty('disabled', false))
}

/// The free cell of a room and slot, or null when the slot is not free.
const freeCell = (room: string, slot: string) => grid().querySelector<HTMLElement>(`button[aria-label="${room} ${slot} 예약"]`)
const button = (label: string, scope: HTMLElement = document.body) => {
  const found = [...scope.querySelectorAll('button')].find((candidate) => (candidate.getAttribute('aria-label') ?? candidate.textContent?.trim()) === label)
  if (!found) throw new Error(`no button ${label}`)
  return found
}

describe('MeetingRoomSection', () => {
  it("draws others' bookings as taken without their details under the 'mine' filter", async () => {
    api.bookings = [booking({}), booking({ id: 'm1', roomCode: 'R2', startTime: '14:00', endTime: '15:00', employeeId: '20301', employeeName: '김하나', reason: '주간 회의' })]
    await showTomorrow()
    expect(count()).toMatch(/^2건/)
    expect(within(grid()).getByTitle('10:00~11:00 박민수 · 외부 미팅')).toBeTruthy()
    const mine = within(grid()).getByTitle('14:00~15:00 김하나 · 주간 회의')
    expect(mine.textContent).toBe('김하나나주간 회의')

    fireEvent.click(button('나의 예약'))
    await waitFor(() => expect(count()).toMatch(/^1건/))
    expect(api.calls('/room/bookingListByType').slice(-2).map((call) => call.type).sort()).toEqual(['all', 'mine'])
    // The other booking's cells stay taken: no free cell invites a booking the server refuses.
    expect([freeCell('대회의실', '10:00'), freeCell('대회의실', '10:30')]).toEqual([null, null])
    expect(freeCell('대회의실', '11:00')).not.toBeNull()
    const taken = within(grid()).getByLabelText('예약됨')
    expect([taken.getAttribute('rowspan'), taken.textContent]).toEqual(['2', ''])
    expect(screen.queryByText('박민수')).toBeNull()
    expect(within(grid()).getByTitle('14:00~15:00 김하나 · 주간 회의')).toBeTruthy()
  })

  it('books a free slot with an end inside the free run, and refuses a blank purpose before sending', async () => {
    api.bookings = [booking({ startTime: '11:30', endTime: '12:00' })]
    await showTomorrow()
    fireEvent.click(freeCell('대회의실', '10:00')!)
    expect(dialog().getAttribute('aria-label')).toBe('회의실 예약')
    expect(document.activeElement).toBe(dialog())
    await waitFor(() => expect(endOptions()).toEqual(['10:30', '11:00', '11:30']))
    screen.getByText('종료 시각은 시작 30분 후부터 다음 예약 전까지 30분 단위로 고를 수 있습니다.')

    fireEvent.click(button('예약하기', dialog()))
    expect(within(dialog()).getByRole('alert').textContent).toBe('회의 목적을 입력하세요.')
    expect(api.calls('/room/handleBooking')).toHaveLength(0)

    fireEvent.change(within(dialog()).getByPlaceholderText('회의 목적을 입력해 주세요'), { target: { value: '  기획 회의 ' } })
    fireEvent.change(within(dialog()).getByLabelText('종료 시간'), { target: { value: '11:00' } })
    fireEvent.click(button('예약하기', dialog()))
    await screen.findByText('예약이 완료되었습니다. 예약 확인 문자(LMS)가 발송됩니다.')
    expect(document.querySelector('[role="dialog"]')).toBeNull()
    expect(api.calls('/room/handleBooking')).toEqual([{ roomCode: 'R1', bookingDate: tomorrow, startTime: '10:00', endTime: '11:00', reason: '기획 회의' }])
    await within(grid()).findByTitle('10:00~11:00 김하나 · 기획 회의')
  })

  it("offers a changed booking's own slots, and another room's real free times only", async () => {
    api.bookings = [
      booking({ id: 'm1', employeeId: '20301', employeeName: '김하나', reason: '주간 회의' }),
      booking({ id: 'x2', roomCode: 'R2', startTime: '10:30', endTime: '11:00' }),
    ]
    await showTomorrow()
    fireEvent.click(within(grid()).getByTitle('10:00~11:00 김하나 · 주간 회의'))
    expect(dialog().getAttribute('aria-label')).toBe('예약 정보')
    expect([...dialog().querySelectorAll('.room-modal-row')].map((row) => row.textContent)).toEqual([
      '회의실대회의실',
      `날짜${tomorrow} (${'일월화수목금토'[new Date(`${tomorrow}T12:00`).getDay()]})`,
      '시간10:00 ~ 11:00',
      '예약자김하나',
      '목적주간 회의',
    ])
    fireEvent.click(button('수정', dialog()))
    expect(dialog().getAttribute('aria-label')).toBe('예약 수정')
    await waitFor(() => expect(endOptions()[0]).toBe('10:30'))
    expect(within(dialog()).getByLabelText<HTMLSelectElement>('종료 시간').value).toBe('11:00')
    expect(endOptions().slice(0, 3)).toEqual(['10:30', '11:00', '11:30'])

    fireEvent.change(within(dialog()).getByRole('combobox', { name: '회의실' }), { target: { value: 'R2' } })
    await waitFor(() => expect(endOptions()).toEqual(['10:30']))
    fireEvent.change(within(dialog()).getByRole('combobox', { name: '회의실' }), { target: { value: 'R1' } })
    await waitFor(() => expect(endOptions().length).toBeGreaterThan(1))
    fireEvent.change(within(dialog()).getByLabelText('종료 시간'), { target: { value: '11:30' } })
    fireEvent.click(button('수정하기', dialog()))
    await screen.findByText('예약이 수정되었습니다. 예약 확인 문자(LMS)가 발송됩니다.')
    expect(api.calls('/room/handleBooking').at(-1)).toMatchObject({ id: 'm1', roomCode: 'R1', endTime: '11:30', reason: '주간 회의' })
  })

  it('shows a 409 in the form and reloads the free times', async () => {
    await showTomorrow()
    fireEvent.click(freeCell('소회의실', '15:00')!)
    await waitFor(() => expect(endOptions()).toHaveLength(8))
    fireEvent.change(within(dialog()).getByPlaceholderText('회의 목적을 입력해 주세요'), { target: { value: '면접' } })
    // Someone else takes 15:00 meanwhile.
    api.bookings.push(booking({ id: 'x9', roomCode: 'R2', startTime: '15:00', endTime: '16:00' }))
    const asked = api.calls('/room/availableTimes').length
    fireEvent.click(button('예약하기', dialog()))
    await waitFor(() => expect(within(dialog()).getByRole('alert').textContent).toBe('이미 예약된 시간입니다.'))
    await screen.findByText('이 회의실은 15:00에 이미 예약이 있습니다. 다른 시간이나 회의실을 선택하세요.')
    expect(api.calls('/room/availableTimes')).toHaveLength(asked + 1)
    expect(button('예약하기', dialog())).toHaveProperty('disabled', true)
  })

  it("cancels one's own booking after confirmation and shows others' details without actions", async () => {
    api.bookings = [booking({}), booking({ id: 'm1', startTime: '13:00', endTime: '14:00', employeeId: '20301', employeeName: '김하나', reason: '주간 회의' })]
    await showTomorrow()
    fireEvent.click(within(grid()).getByTitle('10:00~11:00 박민수 · 외부 미팅'))
    expect(within(dialog()).queryByText('예약 취소')).toBeNull()
    fireEvent.keyDown(dialog(), { key: 'Escape' })
    expect(document.querySelector('[role="dialog"]')).toBeNull()

    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    fireEvent.click(within(grid()).getByTitle('13:00~14:00 김하나 · 주간 회의'))
    fireEvent.click(button('예약 취소', dialog()))
    expect(confirm).toHaveBeenLastCalledWith('이 예약을 취소할까요? 취소하면 되돌릴 수 없습니다.')
    expect(api.calls('/room/cancelBooking')).toHaveLength(0)
    fireEvent.click(button('예약 취소', dialog()))
    await screen.findByText('예약이 취소되었습니다.')
    expect(api.calls('/room/cancelBooking')).toEqual([{ bookingId: 'm1' }])
    await waitFor(() => expect(count()).toMatch(/^1건/))
    expect(freeCell('대회의실', '13:00')).not.toBeNull()
  })

  it("drops a load for a day the user has left, and shows a failed load's message", async () => {
    api.bookings = [booking({ bookingDate: today, reason: '오늘 회의' }), booking({ reason: '내일 회의' })]
    api.holdBack = (path, body) => path === '/room/bookingListByType' && body.startDate === today
    const open = api.gate.hold()
    render(<MeetingRoomSection />)
    await waitFor(() => expect(api.calls('/room/bookingListByType')).toHaveLength(1))
    api.holdBack = null
    fireEvent.click(button('다음 날짜'))
    await waitFor(() => within(grid()).getByTitle(/내일 회의/))
    open()
    // A reload of tomorrow goes out after today's answer was sent; once it is shown, today's had its turn.
    fireEvent.click(button('새로고침'))
    await waitFor(() => expect(api.calls('/room/bookingListByType')).toHaveLength(3))
    await waitFor(() => expect(button('새로고침')).toHaveProperty('disabled', false))
    expect(within(grid()).queryByTitle(/오늘 회의/)).toBeNull()
    within(grid()).getByTitle(/내일 회의/)

    await updateAppSettings({ vaz_password: '' })
    resetWorkApiSessionForTests()
    fireEvent.click(button('새로고침'))
    expect((await screen.findByRole('alert')).textContent).toBe('VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.')
    expect(document.querySelector('table')).toBeNull()
    expect(count()).toBe('')
  })
})
