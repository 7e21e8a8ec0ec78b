import { beforeEach, describe, expect, it } from 'vitest'
import { GoogleApiError } from './googleApi'
import { extractGmailBody, listGmailMessages } from './gmailApi'
import {
  deleteCalendarEvent,
  eventPatchBody,
  getCalendarEvent,
  listCalendarEvents,
  listGoogleCalendars,
  newEventBody,
  normalizeCalendarEvent,
} from './googleCalendarApi'
import { taskPatchBody } from './googleTasksApi'
import { useGoogleTestKit } from './testing/googleTestKit'

const t = useGoogleTestKit()
const b64 = (text: string) => Buffer.from(text).toString('base64url')
const apiRequests = () => t.google.requests.filter((request) => request.path !== '/token' && request.path !== '/revoke')

beforeEach(async () => {
  t.google.calendars = [{ id: 'me@example.com', summary: 'Me', primary: true }]
  t.google.events.set('me@example.com', [
    { id: 'e1', summary: 'Stand-up', start: { dateTime: '2025-03-03T09:00:00+09:00' }, end: { dateTime: '2025-03-03T09:30:00+09:00' } },
  ])
  await t.connect()
})

describe('googleApi', () => {
  it('retries once after a 401 with a forced refresh', async () => {
    t.google.expireAccessToken()
    const before = t.google.requests.length
    const events = await listCalendarEvents({ timeMin: '2025-03-01T00:00:00Z', timeMax: '2025-04-01T00:00:00Z' })
    expect(events.map((event) => event.id)).toEqual(['e1'])
    const paths = t.google.requests.slice(before).map((request) => request.path)
    expect(paths).toEqual(['/calendar/v3/calendars/primary/events', '/token', '/calendar/v3/calendars/primary/events'])
  })

  it('throws Google\'s own message with the status, and resolves nothing for 204', async () => {
    t.google.failApi(500)
    const failure = await getCalendarEvent('e1').catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(GoogleApiError)
    expect(failure).toMatchObject({ status: 500, message: 'Fake failure 500' })
    t.google.failApi(null)
    await expect(deleteCalendarEvent('e1')).resolves.toBeUndefined()
    expect(t.google.events.get('me@example.com')).toEqual([])
  })

  it('encodes ids into paths and refuses ids that climb it', async () => {
    await expect(getCalendarEvent('a/b?c', 'x#y')).rejects.toMatchObject({ status: 404 })
    expect(apiRequests().at(-1)!.path).toBe('/calendar/v3/calendars/x%23y/events/a%2Fb%3Fc')
    const count = t.google.requests.length
    for (const id of ['.', '..']) await expect(getCalendarEvent(id)).rejects.toBeInstanceOf(GoogleApiError)
    expect(t.google.requests.length).toBe(count)
  })

  it('reads every page of the calendar list in order', async () => {
    t.google.calendarPageSize = 2
    t.google.calendars = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id, summary: id.toUpperCase() }))
    expect((await listGoogleCalendars()).map((calendar) => calendar.title)).toEqual(['A', 'B', 'C', 'D', 'E'])
  })

  it('leaves out a message deleted between the list and its summary', async () => {
    const header = (subject: string) => [{ name: 'Subject', value: subject }]
    t.google.messages = [
      { id: 'm1', labelIds: ['INBOX', 'UNREAD'], headers: header('first') },
      { id: 'm2', labelIds: ['INBOX'], headers: header('gone'), goneOnRead: true },
      { id: 'm3', labelIds: ['INBOX'], headers: header('third') },
    ]
    const mails = await listGmailMessages()
    expect(mails.map((mail) => [mail.subject, mail.unread])).toEqual([['first', true], ['third', false]])
  })
})

describe('records and bodies', () => {
  it.each([
    ['cancelled', { id: 'x', status: 'cancelled', start: { date: '2025-03-01' } }, null],
    ['without id', { start: { date: '2025-03-01' } }, null],
  ])('gives no event for a %s resource', (_, resource, expected) => expect(normalizeCalendarEvent(resource)).toBe(expected))

  it('reads an all-day event and an absent title', () => {
    expect(normalizeCalendarEvent({ id: 'x', start: { date: '2025-03-01' }, end: { date: '2025-03-02' } })).toMatchObject({
      title: '(제목 없음)',
      allDay: true,
      start: '2025-03-01',
      status: 'confirmed',
    })
    expect(normalizeCalendarEvent({ id: 'x', summary: '', start: { date: '2025-03-01' } })!.title).toBe('')
  })

  it.each([
    ['an offset with a zone', { start: '2025-03-01T09:00:00+09:00', timeZone: 'Asia/Seoul' }, { dateTime: '2025-03-01T09:00:00', timeZone: 'Asia/Seoul' }],
    ['Z with a zone', { start: '2025-03-01T00:00:00Z', timeZone: 'UTC' }, { dateTime: '2025-03-01T00:00:00', timeZone: 'UTC' }],
    ['an offset without a zone', { start: '2025-03-01T09:00:00+09:00' }, { dateTime: '2025-03-01T09:00:00+09:00' }],
    ['an all-day date', { start: '2025-03-01', allDay: true }, { date: '2025-03-01' }],
  ])('a new event sends %s as Google takes it', (_, given, start) => {
    const body = newEventBody({ title: 'T', end: given.start, allDay: false, ...given })
    expect(body.start).toEqual(start)
    expect(Object.keys(body)).toEqual(['summary', 'start', 'end', 'visibility'])
  })

  it('patches only the given fields, and a task due of nothing clears it', () => {
    expect(eventPatchBody({ title: 'New' })).toEqual({ summary: 'New' })
    expect(eventPatchBody({ start: '2025-03-01', end: '2025-03-02', allDay: true })).toEqual({ start: { date: '2025-03-01' }, end: { date: '2025-03-02' } })
    expect(taskPatchBody({ due: '', completed: true })).toEqual({ due: null, status: 'completed' })
  })

  it.each([
    ['nested plain text', { mimeType: 'multipart/mixed', parts: [{ mimeType: 'multipart/alternative', parts: [{ mimeType: 'text/html', body: { data: b64('<b>h</b>') } }, { mimeType: 'text/plain', body: { data: b64('안녕') } }] }] }, { text: '안녕', isHtml: false }],
    ['only HTML', { mimeType: 'text/html', body: { data: b64('<p>x</p>') } }, { text: '<p>x</p>', isHtml: true }],
    ['neither', { mimeType: 'multipart/mixed', parts: [{ mimeType: 'image/png', body: { data: 'AAAA' } }] }, { text: '', isHtml: false }],
    ['no payload', undefined, { text: '', isHtml: false }],
  ])('extractGmailBody of %s', (_, payload, expected) => expect(extractGmailBody(payload)).toEqual(expected))
})
