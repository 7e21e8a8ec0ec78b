import { beforeEach, describe, expect, it } from 'vitest'
import { GoogleApiError } from './googleApi'
import { GoogleActionError, matchByName, toActionError } from './googleActionError'
import { createEvent, deleteEvent, moveCalendarEvent, resolveWritableCalendar, updateEvent } from './googleEventActions'
import { fetchTodayMail, gmailTodayQuery, mailPersonLabel } from './todaySources'
import { useGoogleTestKit } from './testing/googleTestKit'

const t = useGoogleTestKit()
const CAL = 'me@example.com'

beforeEach(async () => {
  t.google.calendars = [
    { id: CAL, summary: 'Me', primary: true, accessRole: 'owner' },
    { id: 'team', summary: '팀 일정', accessRole: 'writer', dataOwner: 'boss@example.com' },
    { id: 'holidays', summary: '공휴일', accessRole: 'reader' },
  ]
  t.google.events.set(CAL, [
    { id: 'mine', summary: '회의', start: { dateTime: '2025-03-03T10:00:00+09:00' }, end: { dateTime: '2025-03-03T11:30:00+09:00' }, organizer: { self: true } },
    { id: 'theirs', summary: '초대', start: { date: '2025-03-04' }, end: { date: '2025-03-05' }, organizer: { self: false } },
    { id: 'weekly', summary: '주간', start: { date: '2025-03-01' }, end: { date: '2025-03-02' }, recurrence: ['RRULE:FREQ=WEEKLY'], organizer: { self: true } },
    { id: 'weekly_1', summary: '주간', start: { date: '2025-03-08' }, end: { date: '2025-03-09' }, recurringEventId: 'weekly', organizer: { self: true } },
    { id: 'weekly_2', summary: '주간', start: { date: '2025-03-15' }, end: { date: '2025-03-16' }, recurringEventId: 'weekly', organizer: { self: true } },
  ])
  t.google.events.set('team', [])
  await t.connect()
})

const eventIds = (calendar = CAL) => t.google.events.get(calendar)!.map((event) => event.id)

describe('toActionError', () => {
  it.each([
    [new GoogleApiError(403, 'Forbidden'), '일정 수정 권한이 없습니다. 구독한 캘린더(공휴일 등)나 읽기 전용 항목은 바꿀 수 없습니다.'],
    [new GoogleApiError(404, 'Not Found'), '일정 수정 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.'],
    [new GoogleApiError(410, 'Gone'), '일정 수정 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.'],
    [new GoogleApiError(500, 'Backend Error'), '일정 수정 실패: Backend Error'],
    [new GoogleActionError('그대로'), '그대로'],
    [new Error('구글 계정이 연결되어 있지 않습니다.'), '일정 수정 실패: 구글 계정이 연결되어 있지 않습니다.'],
    ['plain text', '일정 수정 실패: plain text'],
  ])('%s', (error, message) => expect(toActionError(error, '일정 수정').message).toBe(message))
})

describe('matchByName', () => {
  const entries = [
    { id: 'work', title: 'Team Work' },
    { id: 'x', title: 'work' },
    { id: 'y', title: '' },
  ]
  it.each([
    [' WORK ', { id: 'work', title: 'Team Work' }],
    ['Work', { id: 'work', title: 'Team Work' }],
    ['team', { id: 'work', title: 'Team Work' }],
    ['y', { id: 'y', title: 'y' }],
    ['nothing', null],
  ])('%s', (name, expected) => expect(matchByName(entries, name)).toEqual(expected))
})

describe('calendars by name', () => {
  it('takes the primary calendar without asking Google', async () => {
    const before = t.google.requests.length
    await expect(resolveWritableCalendar('PRIMARY')).resolves.toEqual({ id: 'primary', title: '기본 캘린더' })
    expect(t.google.requests.length).toBe(before)
  })

  it('names the writable calendars when none matches', async () => {
    await expect(resolveWritableCalendar('공휴일')).rejects.toThrow("'공휴일' 캘린더에는 일정을 쓸 수 없습니다. 쓰기 가능한 캘린더: Me, 팀 일정")
  })

  it('creates in the calendar named, and refuses a blank title before any request', async () => {
    const before = t.google.requests.length
    await expect(createEvent({ title: '  ', start: '2025-03-05' })).rejects.toThrow('일정 제목이 비어 있습니다.')
    expect(t.google.requests.length).toBe(before)
    const created = await createEvent({ title: ' 워크숍 ', start: '2025-03-05', end: '2025-03-07', calendar: '팀' })
    expect(created.calendar).toEqual({ id: 'team', title: '팀 일정' })
    expect(t.google.events.get('team')![0]).toMatchObject({ summary: '워크숍', start: { date: '2025-03-05' }, end: { date: '2025-03-08' }, visibility: 'private' })
  })
})

describe('changing events', () => {
  it('keeps the length when only the start moves', async () => {
    await updateEvent({ eventId: 'mine', calendarId: CAL, start: '2025-03-10T14:00' })
    const event = t.google.events.get(CAL)!.find((entry) => entry.id === 'mine')!
    expect(Date.parse(event.end.dateTime!) - Date.parse(event.start.dateTime!)).toBe(90 * 60_000)
  })

  it('deletes one occurrence or the whole series', async () => {
    await expect(deleteEvent({ eventId: 'weekly_1', calendarId: CAL, scope: 'instance' })).resolves.toMatchObject({ summary: expect.not.stringContaining('반복 전체') })
    expect(eventIds()).toContain('weekly_2')
    const series = await deleteEvent({ eventId: 'weekly_2', calendarId: CAL, scope: 'series' })
    expect(series.summary).toMatch(/ \(반복 전체\)$/)
    expect(eventIds()).toEqual(['mine', 'theirs'])
  })

  it('counts an event that is already gone as deleted when the caller has it', async () => {
    const current = { id: 'vanished', title: 'x', start: '2025-03-01', end: '2025-03-02', allDay: true, recurringEventId: '', recurrence: [] } as never
    await expect(deleteEvent({ eventId: 'vanished', calendarId: CAL, current })).resolves.toBeTruthy()
    await expect(deleteEvent({ eventId: 'vanished', calendarId: CAL })).rejects.toThrow('일정 조회 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.')
  })

  it.each([
    ['an event someone else organises', { eventId: 'theirs', expectedStart: '2025-03-04', expectedEnd: '2025-03-05' }, '내가 소유한 캘린더의 본인 주최 일정만 이동할 수 있습니다.'],
    ['an event that changed meanwhile', { eventId: 'mine', expectedStart: '2025-03-02T10:00:00+09:00', expectedEnd: '2025-03-03T11:30:00+09:00' }, '일정의 날짜가 변경되었습니다. 새로 표시된 일정을 다시 이동해 주세요.'],
  ])('refuses to move %s', async (_, move, message) => {
    await expect(moveCalendarEvent({ calendarId: CAL, days: 1, ...move })).rejects.toThrow(message)
  })

  it('moves an own all-day event by whole days', async () => {
    await moveCalendarEvent({ eventId: 'weekly_1', calendarId: CAL, days: 1, expectedStart: '2025-03-08', expectedEnd: '2025-03-09' })
    expect(t.google.events.get(CAL)!.find((event) => event.id === 'weekly_1')).toMatchObject({ start: { date: '2025-03-09' }, end: { date: '2025-03-10' } })
  })
})

describe("today's mail", () => {
  it('asks Gmail for the local day in epoch seconds', () => {
    const day = new Date(2025, 2, 3, 8, 30)
    const from = new Date(2025, 2, 3).getTime() / 1000
    expect(gmailTodayQuery(day)).toBe(`after:${from} before:${from + 86_400}`)
  })

  it('is cut when a mailbox holds the limit', async () => {
    t.google.messages = Array.from({ length: 50 }, (_, i) => ({
      id: `m${i}`,
      labelIds: ['INBOX'],
      headers: [{ name: 'Date', value: new Date(2025, 2, 3, 8, i).toUTCString() }],
    }))
    const mail = await fetchTodayMail(new Date(2025, 2, 3))
    expect(mail.truncated).toBe(true)
    expect(mail.received[0].id).toBe('m49')
  })

  it.each([
    ['"홍길동" <hong@example.com>', '홍길동'],
    ['Kim <kim@example.com>', 'Kim'],
    ['hong@example.com', 'hong@example.com'],
    ['"" <x@example.com>', '"" <x@example.com>'],
  ])('mailPersonLabel of %s', (sender, label) => expect(mailPersonLabel(sender)).toBe(label))
})
