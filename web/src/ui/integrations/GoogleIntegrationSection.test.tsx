// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { serializeGoogleCalendarPrefs } from '../../integrations/google/calendarModel'
import { callbackOf, useGoogleTestKit } from '../../integrations/google/testing/googleTestKit'
import { GoogleIntegrationSection } from './GoogleIntegrationSection'

vi.setConfig({ testTimeout: 30_000 })

const t = useGoogleTestKit()

beforeEach(() => {
  t.google.calendars = [
    { id: 'me@example.com', summary: 'Me', primary: true, backgroundColor: '#111111' },
    { id: 'team', summary: '팀', backgroundColor: '#222222' },
  ]
  t.google.events.set('me@example.com', [])
})
afterEach(cleanup)

const storedChoice = async () => JSON.parse((await getAppSettings()).google_calendars!) as { email: string; calendars: { id: string }[] }
const ticked = () => screen.getAllByRole('checkbox').map((box) => (box as HTMLInputElement).checked)

describe('GoogleIntegrationSection', () => {
  it('connects, starts from the primary calendar and stores the ticked ones in list order', async () => {
    const onStatusChange = vi.fn()
    render(<GoogleIntegrationSection onStatusChange={onStatusChange} />)
    fireEvent.click(await screen.findByRole('button', { name: '구글 계정 연결' }))
    expect(await screen.findByText('me@example.com')).toBeTruthy()
    await screen.findByText('팀')
    expect(ticked()).toEqual([true, false])
    expect(onStatusChange.mock.calls).toEqual([[false], [true]])

    fireEvent.click(screen.getAllByRole('checkbox')[1])
    await waitFor(async () => expect((await storedChoice()).calendars.map((calendar) => calendar.id)).toEqual(['me@example.com', 'team']))
  })

  it('ignores the choice saved for another account', async () => {
    await t.connect()
    await updateAppSettings({ google_calendars: serializeGoogleCalendarPrefs('other@example.com', [{ id: 'team', title: '팀', color: '' }]) })
    render(<GoogleIntegrationSection />)
    await screen.findByText('팀')
    expect(ticked()).toEqual([true, false])
  })

  it('shows a cancelled sign-in and stays disconnected', async () => {
    t.browser = (url) => t.kit.bridge.emitFromShell('oauth-loopback-callback', callbackOf(t.google.authorize(url, 'deny')))
    render(<GoogleIntegrationSection />)
    fireEvent.click(await screen.findByRole('button', { name: '구글 계정 연결' }))
    expect(await screen.findByText('구글 계정 인증이 취소되었습니다.')).toBeTruthy()
    expect(screen.getByRole('button', { name: '구글 계정 연결' })).toBeTruthy()
  })

  it('checks the connection and disconnects, forgetting the calendar choice', async () => {
    await t.connect()
    await updateAppSettings({ google_calendars: serializeGoogleCalendarPrefs('me@example.com', [{ id: 'team', title: '팀', color: '' }]) })
    t.google.taskLists = [{ id: 'list', title: '내 할 일' }]
    t.google.tasks.set('list', [])
    render(<GoogleIntegrationSection />)
    fireEvent.click(await screen.findByRole('button', { name: '연동 확인' }))
    expect(await screen.findByText('오늘 일정 0건 · 안 읽은 메일 0건 · 할 일 0건')).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: /연결 해제/ }))
    expect(await screen.findByRole('button', { name: '구글 계정 연결' })).toBeTruthy()
    const settings = await getAppSettings()
    expect([settings.google_tokens, settings.google_calendars]).toEqual(['', ''])
  })
})
