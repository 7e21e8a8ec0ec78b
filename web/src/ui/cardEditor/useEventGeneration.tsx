/// Calendar events from a memo: extracted by the AI, confirmed in a preview, then registered in
/// Google Calendar one after another, stopping at the first failure with the rest still listed.
import { useRef, useState } from 'react'
import { eventEndAfterStart, type GeneratedEvent } from '../../ai/eventTimes'
import { generateEventFromNote } from '../../ai/noteGeneration/noteGeneration'
import { googleCalendar, type GoogleEventDraft } from '../../data/ports/googleCalendar'
import { EventGenPreviewModal } from '../aiPreview/EventGenPreviewModal'
import { errorMessage, type EditorAccess } from './editorAccess'

const REGISTERED_NOTICE_MS = 4000

/// The calendar draft of a generated event; only timed events carry the zone.
export function eventDraft(event: GeneratedEvent, timeZone: string): GoogleEventDraft {
  if (!event.start) return { title: event.title, start: event.date, end: '', ...(event.location ? { location: event.location } : {}) }
  const end = event.end ?? eventEndAfterStart(event.start)
  return {
    title: event.title,
    start: `${event.date}T${event.start.slice(0, 5)}`,
    end: end ? `${event.date}T${end.slice(0, 5)}` : '',
    ...(event.location ? { location: event.location } : {}),
    timeZone,
  }
}

interface Preview {
  result: GeneratedEvent[] | null
  error: string | null
}

export function useEventGeneration(access: EditorAccess) {
  const [preview, setPreview] = useState<Preview | null>(null)
  const [busy, setBusy] = useState(false)
  const request = useRef(0)

  const start = async () => {
    const body = access.body().trim()
    if (!body) return access.showError('본문이 비어 있습니다')
    if (!(await googleCalendar.current.getGoogleConnection()).connected) return access.showError('구글 캘린더를 연결하세요 (통합 페이지)')
    const mine = ++request.current
    access.clearMessages()
    setPreview({ result: null, error: null })
    try {
      const result = await generateEventFromNote(access.title().trim(), body, access.item().created_at)
      if (mine === request.current) setPreview({ result, error: null })
    } catch (error) {
      if (mine === request.current) setPreview({ result: null, error: errorMessage(error) })
    }
  }

  const apply = async (events: GeneratedEvent[], timeZone: string) => {
    setBusy(true)
    try {
      for (let at = 0; at < events.length; at++) {
        try {
          await googleCalendar.current.createEvent(eventDraft(events[at], timeZone))
        } catch (error) {
          setPreview({ result: events.slice(at), error: errorMessage(error) })
          return
        }
      }
      request.current++
      setPreview(null)
      access.showNotice(`일정 ${events.length}건 등록`, REGISTERED_NOTICE_MS)
    } finally {
      setBusy(false)
    }
  }

  const close = () => {
    if (busy) return
    request.current++
    setPreview(null)
  }

  const elements = preview && (
    <EventGenPreviewModal result={preview.result} error={preview.error} busy={busy} onApply={(events, zone) => void apply(events, zone)} onClose={close} container={access.layer()} />
  )
  return { start, elements }
}
