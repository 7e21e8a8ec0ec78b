/// The calendar events found in a note, before they are registered: each one editable or removable,
/// with one time zone for the timed ones.
import { CalendarPlus, Check, X } from 'lucide-react'
import { useEffect, useMemo, useState } from 'react'
import { defaultEventTimeZone, eventEndAfterStart, eventTimeZoneOptions, type GeneratedEvent } from '../../ai/eventTimes'
import { withDefaultEnd } from './eventDefaults'
import { GenerationModalFrame, LoadingRow, PreviewActions } from './PreviewModalFrame'

export interface EventGenPreviewModalProps {
  result: GeneratedEvent[] | null
  error: string | null
  /// While registering, nothing can be edited and the dialog cannot be closed.
  busy: boolean
  onApply(events: GeneratedEvent[], timeZone: string): void
  onClose(): void
  container?: HTMLElement | null
}

export function EventGenPreviewModal(props: EventGenPreviewModalProps) {
  const { result, busy } = props
  const [events, setEvents] = useState<GeneratedEvent[]>(() => (result ?? []).map((event) => withDefaultEnd(event)))
  const [timeZone, setTimeZone] = useState(defaultEventTimeZone)
  const zones = useMemo(() => eventTimeZoneOptions(), [])
  useEffect(() => setEvents((result ?? []).map((event) => withDefaultEnd(event))), [result])

  const change = (index: number, patch: Partial<GeneratedEvent>) =>
    setEvents((list) => list.map((event, at) => (at === index ? withDefaultEnd({ ...event, ...patch }, event) : event)))
  const setAllDay = (index: number, allDay: boolean) =>
    setEvents((list) => list.map((event, at) => (at !== index ? event : allDay ? { ...event, start: null, end: null } : { ...event, start: '09:00', end: '10:00' })))
  const complete = events.length > 0 && events.every((event) => event.title.trim() && event.date)
  const apply = () => {
    const ready = events
      .map((event) => withDefaultEnd({ ...event, title: event.title.trim() }))
      .filter((event) => event.title && event.date)
    props.onApply(ready, timeZone)
  }

  return (
    <GenerationModalFrame
      variant="event-gen-modal"
      icon={<CalendarPlus size={16} />}
      title="일정 생성 미리보기"
      busy={busy}
      onClose={props.onClose}
      container={props.container}
    >
      {!result && !props.error && <LoadingRow text="일정 추출 중…" />}
      {props.error && <div className="todo-gen-error">{props.error}</div>}
      {result && events.some((event) => event.start) && (
        <label className="event-gen-row">
          <span>시간대</span>
          <select className="event-gen-tz" value={timeZone} disabled={busy} onChange={(event) => setTimeZone(event.target.value)}>
            {zones.map((zone) => (
              <option key={zone.id} value={zone.id}>
                {zone.label}
              </option>
            ))}
          </select>
        </label>
      )}
      {result && events.length === 0 && <div className="todo-gen-empty">남은 일정이 없습니다</div>}
      {result && events.length > 0 && (
        <div className="event-gen-list">
          {events.map((event, index) => (
            <div key={index} className="event-gen-item">
              <input aria-label="제목" value={event.title} disabled={busy} onChange={(e) => change(index, { title: e.target.value })} />
              <div className="event-gen-row">
                <label>날짜</label>
                <input type="date" aria-label="날짜" value={event.date} disabled={busy} onChange={(e) => change(index, { date: e.target.value })} />
              </div>
              <label className="event-gen-check">
                <input type="checkbox" checked={!event.start} disabled={busy} onChange={(e) => setAllDay(index, e.target.checked)} /> 종일
              </label>
              {event.start && (
                <div className="event-gen-row">
                  <label>시간</label>
                  <span>
                    <input type="time" aria-label="시작 시간" value={event.start} disabled={busy} onChange={(e) => change(index, { start: e.target.value || null })} />
                    {' ~ '}
                    <input
                      type="time"
                      aria-label="종료 시간"
                      value={event.end ?? eventEndAfterStart(event.start) ?? ''}
                      disabled={busy}
                      onChange={(e) => change(index, { end: e.target.value || null })}
                    />
                  </span>
                </div>
              )}
              <div className="event-gen-row">
                <label>장소</label>
                <input aria-label="장소" placeholder="선택" value={event.location} disabled={busy} onChange={(e) => change(index, { location: e.target.value })} />
              </div>
              <button
                type="button"
                className="event-gen-item-remove todo-gen-item-remove"
                title="일정 삭제"
                aria-label="일정 삭제"
                disabled={busy}
                onClick={() => setEvents((list) => list.filter((_, at) => at !== index))}
              >
                <X size={12} />
              </button>
            </div>
          ))}
        </div>
      )}
      <PreviewActions>
        <button type="button" className="task-save-btn" disabled={busy} onClick={props.onClose}>
          취소
        </button>
        <button type="button" className="task-save-btn task-organize-btn" disabled={busy || !complete} onClick={apply}>
          <Check size={14} /> 등록{events.length > 1 ? ` ${events.length}건` : ''}
        </button>
      </PreviewActions>
    </GenerationModalFrame>
  )
}
