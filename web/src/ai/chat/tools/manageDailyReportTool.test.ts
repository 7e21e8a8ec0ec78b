import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { workIntegrations, type DailyReport } from '../../../data/ports/workIntegrations'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { ApprovalLineError } from '../../../integrations/vaz/approvalLine'
import { VazDailyReportError } from '../../../integrations/vaz/vazDailyReport'
import { makeToolContext } from '../testing/toolContext'
import { manageDailyReportTool, resetDailyReportToolForTests } from './manageDailyReportTool'
import { todayText } from './toolDates'

// The portal behind the report clients: the approval line's check, every submission, and the
// failure the next one meets.
const fake = vi.hoisted(() => ({
  lineError: null as Error | null,
  submitted: [] as [string, string][],
  submitFailure: null as Error | null,
}))

vi.mock('../../../integrations/vaz/approvalLine', async (original) => ({
  ...(await original<typeof import('../../../integrations/vaz/approvalLine')>()),
  loadApprovalLineForSubmit: async () => {
    if (fake.lineError) throw fake.lineError
    return { serialized: '1:10001', order: '박팀장(결재)' }
  },
}))
vi.mock('../../../integrations/vaz/vazDailyReport', async (original) => ({
  ...(await original<typeof import('../../../integrations/vaz/vazDailyReport')>()),
  submitDailyReportWithSettings: async (content: string, date: string) => {
    if (fake.submitFailure) throw fake.submitFailure
    fake.submitted.push([content, date])
    return { docNo: 'DR-0042', docTitle: '일일업무보고(김하나)' }
  },
}))

useTestKit()
const composed: string[] = []
let answer: DailyReport = { report: '', failures: [] }
let removePort: () => void

beforeEach(() => {
  resetDailyReportToolForTests()
  Object.assign(fake, { lineError: null, submitted: [], submitFailure: null })
  composed.length = 0
  answer = { report: '1. 서버 점검\n2. 회의', failures: [] }
  removePort = workIntegrations.provide({
    composeDailyReport: async (userText) => {
      composed.push(userText)
      return answer
    },
  })
})
afterEach(() => removePort())

const run = (args: Record<string, unknown>, ctx = makeToolContext()) => manageDailyReportTool.run(args, ctx)

describe('manage_daily_report compose', () => {
  it('writes the report from the stored notes and the instructions, keeps it in the writing tab, once per turn', async () => {
    await updateAppSettings({ qor_report_manual: '고객 미팅' })
    answer = { report: '1. 서버 점검', failures: [{ source: '메일·캘린더', message: '구글 계정이 연결되어 있지 않습니다.' }] }
    const ctx = makeToolContext()
    const result = await run({ action: 'compose', instructions: '배포 포함' }, ctx)
    expect(composed).toEqual(['고객 미팅\n배포 포함'])
    expect(ctx.progress).toEqual(['일일업무보고 작성 중 (자료 수집·AI 생성)'])
    expect(ctx.confirmations).toEqual([])
    expect(result).toEqual({
      terminal: true,
      content: [
        '일일업무보고 초안이에요. 통합기능 > 일일업무보고 > 작성 탭에도 저장했어요.',
        '1. 서버 점검',
        '(일부 자료는 제외했어요 — 메일·캘린더: 구글 계정이 연결되어 있지 않습니다.)',
        '등록하려면 "등록해줘"라고 말씀해 주세요.',
      ].join('\n\n'),
    })
    expect((await getAppSettings()).qor_report_result).toBe('1. 서버 점검')
    expect(await run({ action: 'compose' }, ctx)).toEqual({ content: '이번 요청에서 이미 보고서를 생성했다. 다시 생성하지 않았다.' })
    expect(composed).toHaveLength(1)
  })

  it('asks before replacing a draft the user wrote, and keeps it when declined', async () => {
    await updateAppSettings({ qor_report_result: '내가 고친 초안' })
    const declined = makeToolContext('', [false])
    expect(await run({ action: 'compose' }, declined)).toEqual({ terminal: true, content: '요청을 취소했어요.' })
    expect(declined.confirmations).toEqual([
      { title: '작성 탭의 초안을 새 보고서로 바꿀까요?', rows: [{ label: '현재 초안', value: '내가 고친 초안' }], confirmLabel: '바꾸기', danger: false },
    ])
    expect(composed).toEqual([])
    expect((await getAppSettings()).qor_report_result).toBe('내가 고친 초안')

    await run({ action: 'compose' }, makeToolContext('', [true]))
    expect((await getAppSettings()).qor_report_result).toBe('1. 서버 점검\n2. 회의')
    // The chat's own draft is replaced without asking again.
    const again = makeToolContext()
    await run({ action: 'compose' }, again)
    expect(again.confirmations).toEqual([])
    expect(composed).toHaveLength(2)
  })

  it('tells the model why composing failed and stores nothing', async () => {
    removePort()
    removePort = workIntegrations.provide({ composeDailyReport: async () => Promise.reject(new Error('AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요.')) })
    expect(await run({ action: 'compose' })).toEqual({ content: '보고서를 생성하지 못했다. 사유: AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요. 이 사유를 사용자에게 그대로 알려라.' })
    expect((await getAppSettings()).qor_report_result ?? '').toBe('')
  })
})

describe('manage_daily_report submit', () => {
  it('files the stored report for today after approval, once per turn', async () => {
    await updateAppSettings({ qor_report_result: `1. 서버 점검\n\n2. ${'회의 '.repeat(40)}` })
    const ctx = makeToolContext('', [true])
    const result = await run({ action: 'submit' }, ctx)
    const [row] = ctx.confirmations
    expect(row).toMatchObject({ title: '일일업무보고를 등록할까요?', confirmLabel: '등록', danger: false })
    expect(row.rows.slice(0, 2)).toEqual([
      { label: '날짜', value: todayText() },
      { label: '결재선', value: '박팀장(결재)' },
    ])
    expect(row.rows[2].value).toHaveLength(121)
    expect(row.rows[2].value.startsWith('1. 서버 점검 2. 회의')).toBe(true)
    expect(fake.submitted).toEqual([[`1. 서버 점검\n\n2. ${'회의 '.repeat(40)}`, todayText()]])
    expect(result).toEqual({
      terminal: true,
      content: '일일업무보고를 등록했어요 · 문서번호 DR-0042',
      card: { kind: 'rows', title: '일일업무보고 등록됨', rows: [{ label: '일일업무보고(김하나)', value: `${todayText()} · DR-0042` }] },
    })
    expect(await run({ action: 'submit', content: '다른 본문' }, ctx)).toEqual({ content: '이번 요청에서 이미 등록을 처리했다. 다시 실행하지 않았다.' })
    expect(fake.submitted).toHaveLength(1)
  })

  it.each([
    ['no body at all', () => undefined, '등록할 보고서 본문이 없다. 먼저 compose로 초안을 만들거나, 통합기능 > 일일업무보고 > 작성 탭에서 작성해 달라고 안내하라.'],
    ['an approval line that cannot go', () => (fake.lineError = new ApprovalLineError('결재자가 없습니다.')), '등록할 수 없다. 사유: 결재자가 없습니다. 이 사유를 사용자에게 그대로 알려라.'],
  ])('refuses before asking with %s', async (name, arrange, content) => {
    arrange()
    const ctx = makeToolContext()
    expect(await run({ action: 'submit', ...(name === 'no body at all' ? {} : { content: '본문' }) }, ctx)).toEqual({ content })
    expect(ctx.confirmations).toEqual([])
  })

  it.each([
    [new VazDailyReportError('DUPLICATE', 'dup'), '등록하지 못했다. 사유: 오늘 날짜의 일일업무보고가 이미 등록되어 있습니다\nhttps://vaz.lumora.example 에서 삭제 후 등록이 가능합니다. 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.'],
    [new ApprovalLineError('결재선에 퇴사자가 있습니다.'), '등록하지 못했다. 사유: 결재선에 퇴사자가 있습니다. 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.'],
  ])('answers a refused submission without claiming success: %s', async (error, content) => {
    fake.submitFailure = error
    expect(await run({ action: 'submit', content: '본문' }, makeToolContext('', [true]))).toEqual({ content })
  })

  it('names an unknown action', async () => {
    expect(await run({ action: 'send' })).toEqual({ content: '알 수 없는 action이다: send. compose·submit 중 하나여야 한다.' })
  })
})
