/// The event form of the day popover: title, dates with their pickers, all-day, times, location,
/// calendar and whole-series choice.
import { useState } from 'react'
import type { GoogleCalendarChoice } from '../../data/ports/googleCalendar'
import { formatDateLabel } from '../../integrations/google/eventTime'
import { MiniDatePicker } from '../todoPanel/MiniDatePicker'
import { shiftEndByStartMove, type EventForm } from './eventForm'

export interface CalendarEventFormProps {
  form: EventForm
  calendars: GoogleCalendarChoice[]
  primaryId: string
  busy: boolean
  onChange(form: EventForm): void
  onCancel(): void
  onSubmit(): void
}

export function CalendarEventForm({ form, calendars, primaryId, busy, onChange, onCancel, onSubmit }: CalendarEventFormProps) {
  const [picker, setPicker] = useState<'start' | 'end' | null>(null)
  const set = (patch: Partial<EventForm>) => onChange({ ...form, ...patch })
  const pick = (which: 'start' | 'end', date: string) => {
    if (which === 'start') set({ startDate: date, endDate: shiftEndByStartMove(form.startDate, form.endDate, date) })
    else set({ endDate: date })
    setPicker(null)
  }
  const dateButton = (which: 'start' | 'end', date: string) => (
    <button
      type="button"
      className={`calendar-day-date${picker === which ? ' open' : ''}`}
      aria-label={which === 'start' ? '시작일' : '종료일'}
      onClick={() => setPicker(picker === which ? null : which)}
    >
      {formatDateLabel(date)}
    </button>
  )
  return (
    <form
      className="calendar-day-form"
      onSubmit={(event) => {
        event.preventDefault()
        onSubmit()
      }}
    >
      <input autoFocus placeholder="일정 제목" value={form.title} onChange={(event) => set({ title: event.target.value })} />
      <div className="calendar-day-dates">
        {dateButton('start', form.startDate)}
        <span>~</span>
        {dateButton('end', form.endDate)}
      </div>
      {picker && (
        <MiniDatePicker
          value={picker === 'start' ? form.startDate : form.endDate}
          min={picker === 'end' ? form.startDate : undefined}
          onSelect={(date) => pick(picker, date)}
        />
      )}
      <label className="calendar-day-check">
        <input type="checkbox" checked={form.allDay} onChange={(event) => set({ allDay: event.target.checked })} />
        종일
      </label>
      {!form.allDay && (
        <div className="calendar-day-dates">
          <input type="time" aria-label="시작 시각" value={form.startTime} onChange={(event) => set({ startTime: event.target.value })} />
          <span>~</span>
          <input type="time" aria-label="종료 시각" value={form.endTime} onChange={(event) => set({ endTime: event.target.value })} />
        </div>
      )}
      <input placeholder="장소 (선택)" value={form.location} onChange={(event) => set({ location: event.target.value })} />
      {!form.target && calendars.length > 1 && (
        <select aria-label="캘린더" value={form.calendarId || primaryId} onChange={(event) => set({ calendarId: event.target.value })}>
          {calendars.map((calendar) => (
            <option key={calendar.id} value={calendar.id}>
              {calendar.title || calendar.id}
            </option>
          ))}
        </select>
      )}
      {form.target?.recurring && (
        <label className="calendar-day-check">
          <input type="checkbox" checked={form.wholeSeries} onChange={(event) => set({ wholeSeries: event.target.checked })} />
          반복 일정 전체에 적용
        </label>
      )}
      <div className="calendar-day-actions">
        <button type="button" disabled={busy} onClick={onCancel}>
          취소
        </button>
        <button type="submit" className="primary" disabled={busy}>
          {busy ? '저장 중…' : form.target ? '수정' : '추가'}
        </button>
      </div>
    </form>
  )
}
