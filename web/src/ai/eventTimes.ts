/// Times of generated calendar events: the default end an hour after the start, and the time zones
/// the user can register them in.

export interface GeneratedEvent {
  title: string
  /// "YYYY-MM-DD".
  date: string
  /// "HH:MM", or null for an all-day event.
  start: string | null
  end: string | null
  location: string
}

export interface TimeZoneOption {
  id: string
  label: string
}

export const EVENT_TIMEZONES: readonly TimeZoneOption[] = [
  { id: 'Asia/Seoul', label: '서울 (한국)' },
  { id: 'Asia/Tokyo', label: '도쿄' },
  { id: 'Asia/Shanghai', label: '중국 (상하이)' },
  { id: 'Asia/Singapore', label: '싱가포르' },
  { id: 'America/New_York', label: '뉴욕' },
  { id: 'America/Chicago', label: '시카고' },
  { id: 'America/Los_Angeles', label: '로스앤젤레스' },
  { id: 'Europe/London', label: '런던' },
  { id: 'Europe/Paris', label: '파리' },
  { id: 'UTC', label: 'UTC' },
]

/// The same minutes an hour later ("09:30" → "10:30"); null when the start does not parse or is 23:xx or later.
export function eventEndAfterStart(start: string | null | undefined): string | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec((start ?? '').trim())
  if (!match) return null
  const hour = Number(match[1])
  if (hour >= 23) return null
  return `${String(hour + 1).padStart(2, '0')}:${match[2]}`
}

/// The platform's IANA time zone, or "Asia/Seoul" when it names none.
export function defaultEventTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || 'Asia/Seoul'
  } catch {
    return 'Asia/Seoul'
  }
}

/// The zone list, the platform's own zone first (labelled with its id) when the list lacks it.
export function eventTimeZoneOptions(): TimeZoneOption[] {
  const own = defaultEventTimeZone()
  return EVENT_TIMEZONES.some((zone) => zone.id === own) ? [...EVENT_TIMEZONES] : [{ id: own, label: own }, ...EVENT_TIMEZONES]
}
