// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { googleCalendar, type GoogleCalendarService } from '../../data/ports/googleCalendar'
import { CalendarDayPopover } from './CalendarDayPopover'
import type { CalendarEntry } from './weekLayout'

const ANCHOR = { left: 10, top: 10, bottom: 30, right: 110 }

const weekly: CalendarEntry = {
  date: '2025-03-04',
  title: '주간 회의',
  sourceId: 'google:primary',
  color: '#123456',
  eventId: 'weekly_1',
  calendarId: 'primary',
  organizerSelf: true,
  locked: false,
  allDay: false,
  start: '2025-03-04T10:00:00+09:00',
  end: '2025-03-04T11:00:00+09:00',
  recurringEventId: 'weekly',
}

let service: { [K in keyof GoogleCalendarService]: ReturnType<typeof vi.fn> }
let restore: () => void

beforeEach(() => {
  service = {
    getGoogleConnection: vi.fn(async () => ({ connected: true, email: 'me@example.com' })),
    selectedCalendars: vi.fn(async () => []),
    listOwnedCalendarIds: vi.fn(async () => new Set(['primary'])),
    listWritableCalendars: vi.fn(async () => [
      { id: 'me@example.com', title: 'Me', color: '', primary: true },
      { id: 'team', title: '팀', color: '' },
    ]),
    listCalendarEvents: vi.fn(async () => []),
    loadEvent: vi.fn(async () => ({ id: 'weekly_1', title: '주간 회의', start: weekly.start!, end: weekly.end!, allDay: false, organizerSelf: true, locked: false, recurringEventId: 'weekly', location: '3층' })),
    createEvent: vi.fn(async () => undefined),
    updateEvent: vi.fn(async () => undefined),
    deleteEvent: vi.fn(async () => undefined),
    moveCalendarEvent: vi.fn(async () => undefined),
  }
  restore = googleCalendar.provide(service as unknown as GoogleCalendarService)
})
afterEach(() => {
  cleanup()
  restore()
})

function open(props: Partial<Parameters<typeof CalendarDayPopover>[0]> = {}) {
  const onChanged = vi.fn()
  const onClose = vi.fn()
  render(
    <CalendarDayPopover
      date="2025-03-04"
      rangeEnd={null}
      initialEvent={null}
      onOpenTodo={() => undefined}
      events={[]}
      anchor={ANCHOR}
      canEdit
      onClose={onClose}
      onChanged={onChanged}
      {...props}
    />,
  )
  return { onChanged, onClose }
}

const button = (name: string) => screen.getByRole('button', { name })

describe('CalendarDayPopover', () => {
  it('opens a selection of days as a new all-day event and creates it', async () => {
    const { onChanged } = open({ rangeEnd: '2025-03-06' })
    expect(button('시작일').textContent).toBe('3월 4일(화)')
    expect(button('종료일').textContent).toBe('3월 6일(목)')
    expect((screen.getByRole('checkbox', { name: '종일' }) as HTMLInputElement).checked).toBe(true)
    // The writable calendars come in; the primary one is the choice.
    expect(((await screen.findByLabelText('캘린더')) as HTMLSelectElement).value).toBe('me@example.com')
    fireEvent.change(screen.getByPlaceholderText('일정 제목'), { target: { value: ' 워크숍 ' } })
    fireEvent.click(button('추가'))
    await waitFor(() => expect(onChanged).toHaveBeenCalled())
    expect(service.createEvent).toHaveBeenCalledWith({ title: '워크숍', start: '2025-03-04', end: '2025-03-06', calendar: 'me@example.com', location: undefined })
  })

  it.each([
    ['a title of spaces', { title: '   ' }, '제목을 입력하세요.'],
    ['an end time before the start', { title: 'x', 시작: '10:00', 종료: '09:00' }, '종료 시각이 시작 시각보다 늦어야 합니다.'],
  ])('refuses %s without asking Google', async (_, input, message) => {
    open()
    fireEvent.click(await screen.findByRole('button', { name: /일정 추가/ }))
    fireEvent.change(screen.getByPlaceholderText('일정 제목'), { target: { value: input.title } })
    if ('시작' in input) {
      fireEvent.change(screen.getByLabelText('시작 시각'), { target: { value: input.시작 } })
      fireEvent.change(screen.getByLabelText('종료 시각'), { target: { value: input.종료 } })
    }
    fireEvent.click(button('추가'))
    expect(await screen.findByText(message)).toBeTruthy()
    expect(service.createEvent).not.toHaveBeenCalled()
  })

  it('offers one occurrence or the series when deleting a repeating event, and Escape closes only the question', async () => {
    const { onChanged, onClose } = open({ events: [weekly] })
    fireEvent.click(await screen.findByRole('button', { name: '삭제' }))
    const dialog = screen.getByRole('dialog', { name: '삭제 확인' })
    expect(dialog.textContent).toContain("'주간 회의' 일정을 삭제할까요?")
    expect(dialog.textContent).toContain('반복 일정입니다 — 삭제 범위를 선택하세요.')
    expect(button('반복 전체 삭제')).toBeTruthy()
    fireEvent.keyDown(document, { key: 'Escape' })
    expect(screen.queryByRole('dialog', { name: '삭제 확인' })).toBeNull()
    expect(onClose).not.toHaveBeenCalled()

    fireEvent.click(button('삭제'))
    fireEvent.click(button('이 일정만 삭제'))
    await waitFor(() => expect(onChanged).toHaveBeenCalled())
    expect(service.deleteEvent).toHaveBeenCalledWith({ eventId: 'weekly_1', calendarId: 'primary', scope: 'instance' })
  })

  it('edits the whole series after confirming', async () => {
    const { onChanged } = open({ events: [weekly], initialEvent: weekly })
    const title = await screen.findByDisplayValue('주간 회의')
    expect(screen.getByDisplayValue('3층')).toBeTruthy()
    fireEvent.change(title, { target: { value: '격주 회의' } })
    fireEvent.click(screen.getByRole('checkbox', { name: '반복 일정 전체에 적용' }))
    fireEvent.click(document.querySelector('.calendar-day-form button[type=submit]')!)
    const dialog = screen.getByRole('dialog', { name: '수정 확인' })
    expect(dialog.textContent).toContain('반복 일정 전체에 적용됩니다.')
    fireEvent.click(dialog.querySelector('.task-confirm-btn:last-child')!)
    await waitFor(() => expect(onChanged).toHaveBeenCalled())
    expect(service.updateEvent).toHaveBeenCalledWith(
      expect.objectContaining({ eventId: 'weekly_1', calendarId: 'primary', scope: 'series', title: '격주 회의', location: '3층' }),
    )
  })

  it('shows a failed operation in the popover and keeps the form', async () => {
    service.createEvent.mockRejectedValue(new Error('일정 생성 실패: 네트워크'))
    open({ rangeEnd: '2025-03-05' })
    fireEvent.change(screen.getByPlaceholderText('일정 제목'), { target: { value: 'x' } })
    fireEvent.click(button('추가'))
    expect(await screen.findByText('일정 생성 실패: 네트워크')).toBeTruthy()
    expect(screen.getByPlaceholderText('일정 제목')).toBeTruthy()
  })
})
