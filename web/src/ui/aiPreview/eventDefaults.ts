/// The automatic end of a generated event: an hour after the start, moved along with the start
/// until the user picks an end of their own.
import { eventEndAfterStart, type GeneratedEvent } from '../../ai/eventTimes'

export function withDefaultEnd(event: GeneratedEvent, previous?: GeneratedEvent | null): GeneratedEvent {
  if (!event.start) return { ...event, end: null }
  const wasDefault = previous ? event.end === eventEndAfterStart(previous.start) : false
  if (!event.end || wasDefault) return { ...event, end: eventEndAfterStart(event.start) }
  return event
}
