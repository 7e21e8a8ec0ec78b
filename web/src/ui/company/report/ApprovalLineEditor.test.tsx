// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal } from '@fakes/fakeVazPortal'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { parseApprovalLine, serializeApprovalLine } from '../../../integrations/vaz/approvalLine'
import { resetEmployeeDirectoryForTests } from '../../../integrations/vaz/employeeDirectory'
import { eventually } from '../../testing/eventually'
import { ApprovalLineEditor } from './ApprovalLineEditor'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let portal: FakeVazPortal

beforeEach(async () => {
  resetEmployeeDirectoryForTests()
  portal = await startFakeVazPortal()
  portal.employees = [
    { sabun: '101', name: '박팀장', dept: '개발팀', position: '팀장' },
    { sabun: '102', name: '이과장', dept: '개발팀', position: '과장' },
    { sabun: '103', name: '최부장', dept: '경영지원', position: '부장' },
  ]
  installFakeHttp(kit.bridge, portal.redirects)
})
afterEach(async () => {
  cleanup()
  await portal.server.close()
})

/// "kind:sabun" per stored entry.
const storedLine = async () =>
  parseApprovalLine((await getAppSettings()).qor_report_approval_line ?? '')
    .map((entry) => `${entry.kind}:${entry.sabun}`)
    .join(' ')
const searchInput = () => screen.getByLabelText('사원 검색')
const results = () => within(screen.getByRole('list', { name: '사원 검색 결과' }))
const rows = () => within(screen.getByRole('list', { name: '결재선' })).getAllByRole('listitem')

async function pick(kindLabel: string, query: string, name: string) {
  fireEvent.click(within(screen.getByRole('group', { name: '결재 구분' })).getByRole('button', { name: kindLabel }))
  fireEvent.focus(searchInput())
  fireEvent.change(searchInput(), { target: { value: query } })
  fireEvent.click(await screen.findByRole('button', { name: new RegExp(name) }))
}

describe('ApprovalLineEditor', () => {
  it('builds a line from the directory, marking people already under the chosen kind', async () => {
    render(<ApprovalLineEditor />)
    await screen.findByText('등록된 결재선이 없습니다. 한 번 등록하면 이후 보고서 작성에도 그대로 남습니다.')
    fireEvent.click(screen.getByRole('button', { name: '결재선 추가하기' }))
    expect(document.activeElement).toBe(searchInput())
    fireEvent.focus(searchInput())
    await screen.findByText('이름·사번·부서를 입력하면 사원이 표시됩니다.')
    await pick('결재', '박팀', '박팀장')
    expect(searchInput()).toHaveProperty('value', '')

    fireEvent.change(searchInput(), { target: { value: '개발' } })
    expect(results().getByRole('button', { name: /박팀장/ })).toHaveProperty('disabled', true)
    expect(results().getByRole('button', { name: /박팀장/ }).textContent).toContain('등록됨')
    fireEvent.click(screen.getByRole('button', { name: '합의' }))
    expect(results().getByRole('button', { name: /박팀장/ })).toHaveProperty('disabled', false)
    fireEvent.click(results().getByRole('button', { name: /이과장/ }))
    await pick('참조', '103', '최부장')
    fireEvent.change(searchInput(), { target: { value: '없는 사람' } })
    screen.getByText('검색 결과가 없습니다.')
    await eventually('the line of three to be stored', async () => expect(await storedLine()).toBe('approve:101 agree:102 refer:103'))
    expect(portal.directoryRequests()).toHaveLength(1)

    expect(rows().map((row) => row.textContent)).toEqual([
      expect.stringContaining('1결재박팀장팀장 · 개발팀'),
      expect.stringContaining('2합의이과장'),
      expect.stringContaining('3참조최부장부장 · 경영지원최종결재권자'),
    ])
    expect(rows()[2].getAttribute('title')).toBe('최부장 부장 · 경영지원 (103)')
    screen.getByText('위에서부터 먼저 결재하고 맨 아래가 최종결재권자입니다. 참조는 맨 아래에 둘 수 없습니다.')
    fireEvent.click(screen.getByRole('button', { name: '닫기' }))
    expect(screen.queryByLabelText('사원 검색')).toBeNull()
  })

  it('moves and removes entries, storing each change', async () => {
    const person = (kind: 'approve' | 'agree' | 'refer', sabun: string) => ({ kind, sabun, name: `사람${sabun}`, dept: '', position: '' })
    await updateAppSettings({ qor_report_approval_line: serializeApprovalLine([person('refer', '1'), person('agree', '2'), person('approve', '3')]) })
    render(<ApprovalLineEditor />)
    await screen.findByText('사람1')
    expect(within(rows()[0]).getByRole('button', { name: '위로' })).toHaveProperty('disabled', true)
    expect(within(rows()[2]).getByRole('button', { name: '아래로' })).toHaveProperty('disabled', true)
    fireEvent.click(within(rows()[0]).getByRole('button', { name: '아래로' }))
    await eventually('the move to be stored', async () => expect(await storedLine()).toBe('agree:2 refer:1 approve:3'))
    fireEvent.click(within(rows()[2]).getByRole('button', { name: '위로' }))
    await eventually('the second move to be stored', async () => expect(await storedLine()).toBe('agree:2 approve:3 refer:1'))
    fireEvent.click(within(rows()[0]).getByRole('button', { name: '결재선에서 삭제' }))
    await eventually('the removal to be stored', async () => expect(await storedLine()).toBe('approve:3 refer:1'))
    expect(rows()[1].textContent).toContain('최종결재권자')
  })

  it('says when a change could not be stored, until the next one is', async () => {
    const person = (kind: 'approve' | 'refer', sabun: string) => ({ kind, sabun, name: `사람${sabun}`, dept: '', position: '' })
    await updateAppSettings({ qor_report_approval_line: serializeApprovalLine([person('refer', '1'), person('approve', '2')]) })
    render(<ApprovalLineEditor />)
    await screen.findByText('사람1')
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database or disk is full'
    })
    fireEvent.click(within(rows()[0]).getByRole('button', { name: '아래로' }))
    expect((await screen.findByRole('alert')).textContent).toContain('결재선을 저장하지 못했습니다')
    kit.bridge.handle('plugin:sql|execute', (payload) => kit.sql.invoke('plugin:sql|execute', payload as Record<string, unknown>))
    fireEvent.click(within(rows()[0]).getByRole('button', { name: '아래로' }))
    await eventually('the alert gone after a stored change', () => expect(screen.queryByRole('alert')).toBeNull())
    expect(await storedLine()).toBe('refer:1 approve:2')
  })

  it('shows a failed directory with a retry that asks again', async () => {
    portal.mode = 'broken'
    render(<ApprovalLineEditor />)
    fireEvent.click(await screen.findByRole('button', { name: '결재선 추가하기' }))
    fireEvent.focus(searchInput())
    await screen.findByText('사원 목록을 가져오지 못했습니다 (HTTP 502)')
    portal.mode = 'normal'
    fireEvent.click(screen.getByRole('button', { name: '다시 시도' }))
    fireEvent.change(searchInput(), { target: { value: '최' } })
    await screen.findByRole('button', { name: /최부장/ })
    expect(portal.directoryRequests()).toHaveLength(2)
  })
})
