// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal } from '@fakes/fakeVazPortal'
import { workIntegrations, type DailyReport } from '../../../data/ports/workIntegrations'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { serializeApprovalLine } from '../../../integrations/vaz/approvalLine'
import { VAZ_WEB_URL } from '../../../integrations/vaz/vazPortal'
import { eventually } from '../../testing/eventually'
import { reportDateOf, ReportManualSection } from './ReportManualSection'
import { SETTING_SAVE_DELAY_MS } from './useDelayedSettingSave'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let portal: FakeVazPortal
/// Each composition asked for: the user's text and the day.
let composeCalls: { text: string; day: string }[]
let nextReport: () => Promise<DailyReport>
let restoreCompose: () => void

beforeEach(async () => {
  portal = await startFakeVazPortal()
  portal.accounts.set('kim', { password: 'pw', profile: { name: '김하나', sabun: '20301' } })
  installFakeHttp(kit.bridge, portal.redirects)
  composeCalls = []
  nextReport = async () => ({ report: '[2026-03-14]\n- 새 보고', failures: [] })
  restoreCompose = workIntegrations.provide({
    composeDailyReport: (text, day) => {
      composeCalls.push({ text, day: day!.toISOString() })
      return nextReport()
    },
  })
})
afterEach(async () => {
  cleanup()
  vi.useRealTimers()
  restoreCompose()
  await portal.server.close()
})

const stored = async (key: string) => (await getAppSettings())[key]
const resultArea = () => screen.getByLabelText<HTMLTextAreaElement>('생성 결과')
const linkAccount = (line = [{ kind: 'approve' as const, sabun: '101', name: '박팀장', dept: '', position: '' }]) =>
  updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw', qor_report_approval_line: serializeApprovalLine(line) })

/// Lets pending promises and React updates run while timers are faked.
const flushPromises = () => act(async () => {
  for (let round = 0; round < 20; round++) await Promise.resolve()
})

describe('reportDateOf', () => {
  const now = new Date(2026, 2, 15, 0, 5)
  it.each([
    ['[2026-03-14]\n- 일', null, '2026-03-14'],
    ['  [2026-03-14] 보고', '2026-03-13', '2026-03-14'],
    ['- 머리말 없음', '2026-03-14', '2026-03-14'],
    ['[2026-02-30]\n- 없는 날', '2026-03-14', '2026-03-14'],
    ['- 머리말 없음', null, '2026-03-15'],
  ])('%j composed for %j files under %s', (text, composedFor, date) => expect(reportDateOf(text, composedFor, now)).toBe(date))
})

describe('ReportManualSection', () => {
  it('stores the typed text 500 ms after the last change, and a waiting change when the tab closes', async () => {
    await updateAppSettings({ qor_report_manual: '이전 메모' })
    render(<ReportManualSection approvalLine={<div>결재선 자리</div>} />)
    const input = await screen.findByLabelText<HTMLTextAreaElement>('직접 입력')
    expect(input.value).toBe('이전 메모')
    screen.getByText('결재선 자리')
    expect(screen.queryByLabelText('생성 결과')).toBeNull()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.change(input, { target: { value: '고객 미팅' } })
    act(() => vi.advanceTimersByTime(SETTING_SAVE_DELAY_MS - 1))
    await flushPromises()
    expect(await stored('qor_report_manual')).toBe('이전 메모')
    act(() => vi.advanceTimersByTime(1))
    vi.useRealTimers()
    await eventually('the typed text to be stored', async () => expect(await stored('qor_report_manual')).toBe('고객 미팅'))
    fireEvent.change(input, { target: { value: '고객 미팅 2' } })
    cleanup()
    await eventually('the waiting text to be stored on close', async () => expect(await stored('qor_report_manual')).toBe('고객 미팅 2'))
  })

  it('composes from the typed text and lists the sources it left out', async () => {
    nextReport = async () => ({ report: '[2026-03-14]\n- 보고', failures: [{ source: '메일·캘린더', message: '구글 계정이 연결되어 있지 않습니다.' }, { source: 'Git(team/app)', message: '인증 실패' }] })
    render(<ReportManualSection />)
    fireEvent.change(await screen.findByLabelText('직접 입력'), { target: { value: '메모 한 줄' } })
    fireEvent.click(screen.getByRole('button', { name: '작성하기' }))
    await screen.findByText('일부 데이터를 제외하고 작성했습니다 — 메일·캘린더: 구글 계정이 연결되어 있지 않습니다. / Git(team/app): 인증 실패')
    expect(resultArea().value).toBe('[2026-03-14]\n- 보고')
    expect(composeCalls.map((call) => call.text)).toEqual(['메모 한 줄'])
    // The text was stored when the composition started, without waiting for the delay.
    expect(await stored('qor_report_manual')).toBe('메모 한 줄')
    await eventually('the report to be stored', async () => expect(await stored('qor_report_result')).toBe('[2026-03-14]\n- 보고'))

    nextReport = async () => {
      throw new Error('AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요.')
    }
    fireEvent.click(screen.getByRole('button', { name: '작성하기' }))
    expect((await screen.findByRole('alert')).textContent).toBe('AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요.')
    expect(resultArea().value).toBe('[2026-03-14]\n- 보고')
  })

  it('says when the composed report could not be stored, until an edit of it is', async () => {
    render(<ReportManualSection />)
    await screen.findByLabelText('직접 입력')
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database or disk is full'
    })
    fireEvent.click(screen.getByRole('button', { name: '작성하기' }))
    expect((await screen.findByRole('alert')).textContent).toBe('생성 결과를 저장하지 못했습니다: database or disk is full')
    expect(resultArea().value).toBe('[2026-03-14]\n- 새 보고')
    kit.bridge.handle('plugin:sql|execute', (payload) => kit.sql.invoke('plugin:sql|execute', payload as Record<string, unknown>))
    fireEvent.change(resultArea(), { target: { value: '[2026-03-14]\n- 새 보고 (고침)' } })
    await eventually('the edit to be stored', async () => expect(await stored('qor_report_result')).toBe('[2026-03-14]\n- 새 보고 (고침)'))
    await eventually('the alert gone after a stored edit', () => expect(screen.queryByRole('alert')).toBeNull())
  })

  it('lets a new report replace an edit still waiting to be stored, now and after the delay', async () => {
    await updateAppSettings({ qor_report_result: '이전 보고' })
    render(<ReportManualSection />)
    await screen.findByLabelText('생성 결과')
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.change(resultArea(), { target: { value: '이전 보고 (고침)' } })
    fireEvent.click(screen.getByRole('button', { name: '작성하기' }))
    await flushPromises()
    expect(resultArea().value).toBe('[2026-03-14]\n- 새 보고')
    act(() => vi.advanceTimersByTime(SETTING_SAVE_DELAY_MS * 4))
    await flushPromises()
    vi.useRealTimers()
    cleanup()
    // A write of the edit would have been queued before this read.
    await updateAppSettings({ qor_report_manual: 'barrier' })
    expect(await stored('qor_report_result')).toBe('[2026-03-14]\n- 새 보고')
  })

  it('files a report finished after midnight under the day it was composed for', async () => {
    await linkAccount()
    nextReport = async () => ({ report: '- 머리말 없는 보고', failures: [] })
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 2, 14, 23, 59, 30))
    render(<ReportManualSection />)
    fireEvent.click(await screen.findByRole('button', { name: '작성하기' }))
    await screen.findByLabelText('생성 결과')
    vi.setSystemTime(new Date(2026, 2, 15, 0, 0, 30))
    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    await screen.findByText('등록 완료 · 일일-20260314-001')
    expect(portal.submissions().map((form) => [form.get('report_date'), form.get('content'), form.get('approval_line')])).toEqual([
      ['2026-03-14', '- 머리말 없는 보고', '101|1'],
    ])
    // Editing the result clears the filed number.
    fireEvent.change(resultArea(), { target: { value: '- 고친 보고' } })
    screen.getByText('위 내용과 결재선으로 VAZ 일일업무보고 기안문서를 등록합니다.')
  })

  it('shows a refused submission in a dialog inside the workspace, closed by Escape that goes no further', async () => {
    await linkAccount()
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 2, 14, 18, 0))
    await updateAppSettings({ qor_report_result: '[2026-03-14]\n- 보고' })
    portal.saved.push({ id: 'kim', content: '', reportDate: '2026-03-14', approvalLine: '', docNo: 'x' })
    const behind = vi.fn()
    window.addEventListener('keydown', behind)
    render(
      <div className="task-view">
        <ReportManualSection />
      </div>,
    )
    fireEvent.click(await screen.findByRole('button', { name: '등록하기' }))
    const dialog = await screen.findByRole('alertdialog', { name: '등록 실패' })
    expect(dialog.closest('.task-view')).not.toBeNull()
    expect(dialog.querySelector('.vaz-error-message')!.textContent).toBe(
      `오늘 날짜의 일일업무보고가 이미 등록되어 있습니다\n${VAZ_WEB_URL} 에서 삭제 후 등록이 가능합니다.`,
    )
    fireEvent.keyDown(dialog, { key: 'Escape' })
    expect(screen.queryByRole('alertdialog')).toBeNull()
    expect(behind).not.toHaveBeenCalled()
    window.removeEventListener('keydown', behind)

    await updateAppSettings({ qor_report_approval_line: '' })
    fireEvent.click(screen.getByRole('button', { name: '등록하기' }))
    const second = await screen.findByRole('alertdialog', { name: '등록 실패' })
    expect(second.querySelector('.vaz-error-message')!.textContent).toBe('결재선이 비어 있습니다. 작성 탭 위쪽에서 결재선을 먼저 등록하세요.')
    fireEvent.pointerDown(second.parentElement!)
    expect(screen.queryByRole('alertdialog')).toBeNull()
    expect(portal.submissions()).toHaveLength(1)
  })

  it('names the day a refused second report was filed under when that is not today', async () => {
    await linkAccount()
    portal.saved.push({ id: 'kim', content: '', reportDate: '2026-03-14', approvalLine: '', docNo: 'x' })
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 2, 15, 0, 0, 30))
    await updateAppSettings({ qor_report_result: '[2026-03-14]\n- 어제 보고' })
    render(<ReportManualSection />)
    fireEvent.click(await screen.findByRole('button', { name: '등록하기' }))
    const dialog = await screen.findByRole('alertdialog', { name: '등록 실패' })
    expect(dialog.querySelector('.vaz-error-message')!.textContent).toBe(
      `2026-03-14 날짜의 일일업무보고가 이미 등록되어 있습니다\n${VAZ_WEB_URL} 에서 삭제 후 등록이 가능합니다.`,
    )
  })

  it('copies the result and says so for two seconds', async () => {
    const writeText = vi.fn(async () => undefined)
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true })
    await updateAppSettings({ qor_report_result: '보고 본문' })
    render(<ReportManualSection />)
    fireEvent.click(await screen.findByRole('button', { name: '복사' }))
    await screen.findByRole('button', { name: '복사됨' })
    expect(writeText).toHaveBeenCalledWith('보고 본문')
    await eventually('the copy label to come back', () => screen.getByRole('button', { name: '복사' }), 5_000)
  })

  it.each([
    ['puts the result on the shell clipboard when the browser refuses', () => null, '복사됨'],
    [
      'shows nothing when both clipboards refuse',
      () => {
        throw 'Command plugin:clipboard-manager|write_text not allowed by ACL'
      },
      '복사',
    ],
  ])('%s', async (_, shellAnswer, label) => {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new DOMException('denied')) }, configurable: true })
    kit.bridge.handle('plugin:clipboard-manager|write_text', shellAnswer)
    await updateAppSettings({ qor_report_result: '보고 본문' })
    render(<ReportManualSection />)
    fireEvent.click(await screen.findByRole('button', { name: '복사' }))
    await eventually('the shell clipboard to be asked', () =>
      expect(kit.bridge.calls.find((call) => call.cmd === 'plugin:clipboard-manager|write_text')?.payload).toEqual({ text: '보고 본문' }),
    )
    await flushPromises()
    screen.getByRole('button', { name: label })
    expect(screen.queryByRole('alert')).toBeNull()
  })
})
