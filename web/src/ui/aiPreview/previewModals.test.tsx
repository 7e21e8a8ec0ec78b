// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { GeneratedEvent } from '../../ai/eventTimes'
import { withDefaultEnd } from './eventDefaults'
import { EventGenPreviewModal } from './EventGenPreviewModal'
import { OrganizePreviewModal } from './OrganizePreviewModal'
import { TodoGenPreviewModal } from './TodoGenPreviewModal'

afterEach(cleanup)

const event = (patch: Partial<GeneratedEvent> = {}): GeneratedEvent => ({ title: '회의', date: '2026-03-18', start: '09:00', end: null, location: '', ...patch })
const button = (name: RegExp | string) => screen.getByRole('button', { name })
const overlay = () => document.querySelector('.task-modal-overlay') as HTMLElement

describe('withDefaultEnd', () => {
  it.each([
    ['no start', event({ start: null, end: '10:00' }), undefined, null],
    ['an empty end', event({ end: null }), undefined, '10:00'],
    ['an automatic end after the start moved', event({ start: '10:00', end: '10:00' }), event({ start: '09:00', end: '10:00' }), '11:00'],
    ['an end the user chose', event({ start: '10:00', end: '12:30' }), event({ start: '09:00', end: '12:30' }), '12:30'],
    ['a start at 23:30', event({ start: '23:30', end: null }), undefined, null],
  ])('with %s', (_name, next, previous, end) => {
    expect(withDefaultEnd(next, previous).end).toBe(end)
  })
})

describe('TodoGenPreviewModal', () => {
  it("applies the AI's title for a blank one, and removing every item disables applying", () => {
    const onApply = vi.fn()
    render(<TodoGenPreviewModal result={{ title: '준비', items: ['견적', '예약'] }} error={null} showTitle onApply={onApply} onClose={() => undefined} />)
    fireEvent.change(screen.getByPlaceholderText('제목'), { target: { value: '  ' } })
    fireEvent.click(screen.getAllByTitle('항목 삭제')[0])
    fireEvent.click(button(/적용/))
    expect(onApply).toHaveBeenCalledWith('준비', ['예약'])
    fireEvent.click(screen.getByTitle('항목 삭제'))
    expect(screen.getByText('남은 항목이 없습니다')).toBeTruthy()
    expect((button(/적용/) as HTMLButtonElement).disabled).toBe(true)
  })

  it('shows progress without a result and the error as it came', () => {
    const { rerender } = render(<TodoGenPreviewModal result={null} error={null} showTitle={false} onApply={() => undefined} onClose={() => undefined} />)
    expect(screen.getByText(/할 일 생성 중…/)).toBeTruthy()
    rerender(<TodoGenPreviewModal result={null} error="실패했습니다" showTitle={false} onApply={() => undefined} onClose={() => undefined} />)
    expect(screen.getByText('실패했습니다')).toBeTruthy()
  })
})

describe('OrganizePreviewModal', () => {
  it.each([
    ['with a title input', '정리본', '새 제목', '새 제목'],
    ['without one', null, null, null],
  ])('applies %s', (_name, initialTitle, typed, applied) => {
    const onApply = vi.fn()
    render(<OrganizePreviewModal initialTitle={initialTitle} content={'# 결과\n- 하나'} onApply={onApply} onClose={() => undefined} />)
    if (typed !== null) fireEvent.change(screen.getByPlaceholderText('제목'), { target: { value: typed } })
    else expect(screen.queryByPlaceholderText('제목')).toBeNull()
    expect(document.querySelector('.meeting-organize-preview h1')?.textContent).toBe('결과')
    fireEvent.click(button(/적용/))
    expect(onApply).toHaveBeenCalledWith(applied)
  })
})

describe('EventGenPreviewModal', () => {
  const renderEvents = (events: GeneratedEvent[], busy = false, onApply = vi.fn(), onClose = vi.fn()) => {
    render(<EventGenPreviewModal result={events} error={null} busy={busy} onApply={onApply} onClose={onClose} />)
    return { onApply, onClose }
  }
  const startInput = () => screen.getByLabelText('시작 시간') as HTMLInputElement
  const endInput = () => screen.getByLabelText('종료 시간') as HTMLInputElement

  it('moves an automatic end with the start and keeps a chosen one', () => {
    renderEvents([event({ end: '10:00' })])
    fireEvent.change(startInput(), { target: { value: '10:00' } })
    expect(endInput().value).toBe('11:00')
    fireEvent.change(endInput(), { target: { value: '12:30' } })
    fireEvent.change(startInput(), { target: { value: '11:00' } })
    expect(endInput().value).toBe('12:30')
  })

  it('gives 09:00-10:00 after ticking and unticking all-day, and registers with the time zone', () => {
    const { onApply } = renderEvents([event({ start: '14:00', end: '17:00', title: ' 회의 ' }), event({ title: '점심', start: null })])
    const allDay = screen.getAllByRole('checkbox')[0]
    fireEvent.click(allDay)
    expect(screen.queryByLabelText('시작 시간')).toBeNull()
    expect(screen.queryByText('시간대')).toBeNull()
    fireEvent.click(allDay)
    expect([startInput().value, endInput().value]).toEqual(['09:00', '10:00'])
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'Europe/London' } })
    fireEvent.click(button('등록 2건'))
    expect(onApply).toHaveBeenCalledWith(
      [event({ start: '09:00', end: '10:00' }), event({ title: '점심', start: null, end: null })],
      'Europe/London',
    )
  })

  it('cannot be closed by Escape, the backdrop or the close button while registering', () => {
    const { onClose } = renderEvents([event()], true)
    fireEvent.keyDown(document, { key: 'Escape' })
    fireEvent.pointerDown(overlay())
    fireEvent.click(screen.getByLabelText('닫기'))
    expect(onClose).not.toHaveBeenCalled()
    expect((screen.getByLabelText('제목') as HTMLInputElement).disabled).toBe(true)
    cleanup()
    const idle = renderEvents([event()])
    fireEvent.keyDown(document, { key: 'Escape' })
    fireEvent.pointerDown(overlay())
    expect(idle.onClose).toHaveBeenCalledTimes(2)
  })

  it('needs a title and a date on every event', () => {
    renderEvents([event(), event({ title: '' })])
    expect((button('등록 2건') as HTMLButtonElement).disabled).toBe(true)
    fireEvent.click(screen.getAllByTitle('일정 삭제')[1])
    expect((button('등록') as HTMLButtonElement).disabled).toBe(false)
  })
})
