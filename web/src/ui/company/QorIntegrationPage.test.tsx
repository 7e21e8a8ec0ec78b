// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { formatClaimValue } from '../../integrations/company/jwt'
import { useGoogleTestKit } from '../../integrations/google/testing/googleTestKit'
import { type IntegrationTabId } from './integrationTabs'
import { QorIntegrationPage } from './QorIntegrationPage'

function Page({ token, start = 'qors' }: { token: string; start?: IntegrationTabId }) {
  const [tab, setTab] = useState<IntegrationTabId>(start)
  return <QorIntegrationPage tab={tab} onTabChange={setTab} onClose={() => undefined} token={token} />
}

const menu = () => document.querySelector<HTMLElement>('.task-settings-menu')!
const checkedEntries = () => [...menu().querySelectorAll('.qor-menu-check')].map((check) => check.parentElement!.textContent)
const claimRows = () => [...document.querySelectorAll('.qor-claim-row')].map((row) => `${row.querySelector('dt')!.textContent}=${row.querySelector('dd')!.textContent}`)

vi.setConfig({ testTimeout: 30_000 })

const t = useGoogleTestKit()

beforeEach(() => {
  t.google.calendars = [{ id: 'me@example.com', summary: 'Me', primary: true }]
})
afterEach(cleanup)

describe('QorIntegrationPage', () => {
  it('lists the two menu sections and the token claims in their order, times with their date', () => {
    render(<Page token={`Bearer ${makeJwt({ sub: 'kim', exp: 1_900_000_000, roles: ['a'] })}`} />)
    expect([...menu().querySelectorAll('.qor-menu-section-title')].map((title) => title.textContent)).toEqual(['연동', '기능'])
    expect(claimRows()).toEqual(['sub=kim', `exp=${formatClaimValue('exp', 1_900_000_000)}`, 'roles=["a"]'])
    expect(checkedEntries()).toEqual(['QORS'])
  })

  it('marks Google from the stored connection on opening, before its entry is shown', async () => {
    await t.connect()
    render(<Page token={makeJwt({ sub: 'kim' })} />)
    await waitFor(() => expect(checkedEntries()).toEqual(['QORS', '구글']))
  })

  it('shows the Google section under its entry and moves the check mark with connect and disconnect', async () => {
    render(<Page token={makeJwt({ sub: 'kim' })} start="google" />)
    expect(document.querySelector('.task-settings-body .task-settings-group-head')!.textContent).toBe('구글연동')
    fireEvent.click(await screen.findByRole('button', { name: '구글 계정 연결' }))
    await screen.findByText('me@example.com')
    expect(checkedEntries()).toEqual(['QORS', '구글'])
    fireEvent.click(screen.getByRole('button', { name: /연결 해제/ }))
    await screen.findByRole('button', { name: '구글 계정 연결' })
    expect(checkedEntries()).toEqual(['QORS'])
  })

  it('opens for a token that does not decode, without the QORS check mark', () => {
    render(<Page token="not-a-token" />)
    screen.getByText('토큰에서 사용자 정보를 읽을 수 없습니다.')
    expect(checkedEntries()).toEqual([])
  })

  it('keeps the report sub-tab across menu changes and opens on the writing tab', async () => {
    render(<Page token="x" start="report" />)
    screen.getByText('QORS, 구글, VAZ가 연동되어야 작성이 가능합니다.')
    expect([...document.querySelectorAll('.task-settings-subtab')].map((button) => button.textContent)).toEqual(
      ['작성', 'QORS', '메일', '캘린더', '할일', '사내요청', '업무요청 게시판', 'Git'],
    )
    // The writing tab has no group head of its own.
    expect(document.querySelector('.task-settings-body .task-settings-group-head')).toBeNull()
    fireEvent.click(screen.getByRole('button', { name: '메일' }))
    fireEvent.click(screen.getByRole('button', { name: '구글' }))
    fireEvent.click(screen.getByRole('button', { name: '일일업무보고' }))
    expect(document.querySelector('.task-settings-subtab.active')!.textContent).toBe('메일')
    expect(document.querySelector('.task-settings-body .task-settings-group-head')!.textContent).toBe('메일')
    await screen.findByText(/주고받은 메일입니다/)
    fireEvent.click(screen.getByRole('button', { name: '작성' }))
    // The writing tab with the approval line at its top.
    await screen.findByText('결재선')
    screen.getByRole('button', { name: '작성하기' })
    expect(screen.queryByText('준비 중입니다.')).toBeNull()
  })

  it('marks VAZ from the stored account on opening and shows its section under its entry', async () => {
    await updateAppSettings({ vaz_login_id: 'kim', vaz_account: '{"id":"kim","name":"김하나","sabun":"20301"}' })
    render(<Page token={makeJwt({ sub: 'kim' })} start="vaz" />)
    await waitFor(() => expect(checkedEntries()).toEqual(['QORS', 'VAZ']))
    await screen.findByText(/김하나 \(20301\)/)
  })

  it.each([
    ['회의실 조회/예약', /회의실 예약 현황을 조회하고 예약합니다/],
    ['내 근무현황', /내 근태 기록을 조회합니다/],
  ])('shows the %s section under its entry, asking for the intranet account first', async (label, description) => {
    render(<Page token={makeJwt({ sub: 'kim' })} start="report" />)
    fireEvent.click(screen.getByRole('button', { name: label }))
    expect(document.querySelector('.task-settings-body .task-settings-group-head')!.textContent).toBe(label)
    screen.getByText(description)
    expect((await screen.findByRole('alert')).textContent).toBe('VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.')
  })
})
