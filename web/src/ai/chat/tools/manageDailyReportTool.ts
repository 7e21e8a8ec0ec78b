/// manage_daily_report: composes the daily work report from the day's sources, or files the last one
/// with the intranet portal after the user approved the card.
import { api } from '../../../data/api'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { ApprovalLineError, loadApprovalLineForSubmit } from '../../../integrations/vaz/approvalLine'
import { describeVazReportError, submitDailyReportWithSettings, VazDailyReportError } from '../../../integrations/vaz/vazDailyReport'
import type { ChatTool, ToolContext, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { askConfirm, CANCELLED } from '../toolConfirm'
import { markOnce } from '../turnMarks'
import { vazConfigured } from './connectionChecks'
import { todayText } from './toolDates'

export const PREVIEW_CHARS = 120

// The last report this chat stored in the writing tab; a different stored draft is the user's own.
let lastComposed: string | null = null

const preview = (text: string) => {
  const flat = text.replace(/\s+/g, ' ').trim()
  return flat.length > PREVIEW_CHARS ? `${flat.slice(0, PREVIEW_CHARS)}…` : flat
}

const notFiled = (text: string) => `등록하지 못했다. 사유: ${text} 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.`

async function compose(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  if (!markOnce(ctx, 'compose-daily-report')) return { content: '이번 요청에서 이미 보고서를 생성했다. 다시 생성하지 않았다.' }
  const settings = await getAppSettings()
  const draft = settings.qor_report_result ?? ''
  // A draft the user wrote or edited in the writing tab is replaced only with their consent.
  if (draft.trim() && draft !== lastComposed) {
    const approved = await askConfirm(ctx, {
      title: '작성 탭의 초안을 새 보고서로 바꿀까요?',
      rows: [{ label: '현재 초안', value: preview(draft) }],
      confirmLabel: '바꾸기',
      danger: false,
    })
    if (!approved) return CANCELLED
  }
  ctx.onProgress('일일업무보고 작성 중 (자료 수집·AI 생성)')
  const instructions = [settings.qor_report_manual ?? '', argString(args, 'instructions')].filter((text) => text.trim()).join('\n')
  let report: Awaited<ReturnType<typeof api.composeDailyReport>>
  try {
    report = await api.composeDailyReport(instructions)
  } catch (error) {
    return { content: `보고서를 생성하지 못했다. 사유: ${error instanceof Error ? error.message : String(error)} 이 사유를 사용자에게 그대로 알려라.` }
  }
  await updateAppSettings({ qor_report_result: report.report })
  lastComposed = report.report
  const parts = ['일일업무보고 초안이에요. 통합기능 > 일일업무보고 > 작성 탭에도 저장했어요.', report.report]
  if (report.failures.length > 0) {
    parts.push(`(일부 자료는 제외했어요 — ${report.failures.map((failure) => `${failure.source}: ${failure.message}`).join(' / ')})`)
  }
  parts.push('등록하려면 "등록해줘"라고 말씀해 주세요.')
  return { terminal: true, content: parts.join('\n\n') }
}

async function submit(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const body = argString(args, 'content') || ((await getAppSettings()).qor_report_result ?? '')
  if (!body.trim()) {
    return { content: '등록할 보고서 본문이 없다. 먼저 compose로 초안을 만들거나, 통합기능 > 일일업무보고 > 작성 탭에서 작성해 달라고 안내하라.' }
  }
  let order: string
  try {
    order = (await loadApprovalLineForSubmit()).order
  } catch (error) {
    if (error instanceof ApprovalLineError) return { content: `등록할 수 없다. 사유: ${error.message} 이 사유를 사용자에게 그대로 알려라.` }
    throw error
  }
  const date = todayText()
  if (!markOnce(ctx, `submit-daily-report:${date}`)) return { content: '이번 요청에서 이미 등록을 처리했다. 다시 실행하지 않았다.' }
  const approved = await askConfirm(ctx, {
    title: '일일업무보고를 등록할까요?',
    rows: [
      { label: '날짜', value: date },
      { label: '결재선', value: order },
      { label: '내용', value: preview(body) },
    ],
    confirmLabel: '등록',
    danger: false,
  })
  if (!approved) return CANCELLED
  ctx.onProgress('일일업무보고 등록 중')
  try {
    const filed = await submitDailyReportWithSettings(body, date)
    return {
      terminal: true,
      content: `일일업무보고를 등록했어요 · 문서번호 ${filed.docNo}`,
      card: { kind: 'rows', title: '일일업무보고 등록됨', rows: [{ label: filed.docTitle || '일일업무보고', value: `${date} · ${filed.docNo}` }] },
    }
  } catch (error) {
    if (error instanceof ApprovalLineError) return { content: notFiled(error.message) }
    if (error instanceof VazDailyReportError) return { content: notFiled(describeVazReportError(error.code, error.message)) }
    throw error
  }
}

async function run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult> {
  const action = argString(args, 'action')
  if (action === 'compose') return compose(args, ctx)
  if (action === 'submit') return submit(args, ctx)
  return { content: `알 수 없는 action이다: ${action}. compose·submit 중 하나여야 한다.` }
}

export const manageDailyReportTool: ChatTool = {
  name: 'manage_daily_report',
  description: [
    '일일업무보고 초안을 작성(compose)하거나 사내 포털에 기안 문서로 등록(submit)한다. "일일업무보고 써줘"는 compose, "업무보고 등록해줘/올려줘"는 submit이다.',
    'compose는 오늘의 QORS 이력·메일·캘린더·할일·사내요청·git 커밋을 모아 AI가 보고서를 쓴다. submit은 마지막 결과(또는 content)를 설정된 결재선으로 등록하며 사용자의 승인 뒤에만 실행된다.',
    '이력만 필요하면 get_qor_history를 쓴다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      action: { type: 'string', enum: ['compose', 'submit'], description: 'compose=작성, submit=등록' },
      instructions: { type: 'string', description: 'compose: 사용자가 덧붙인 지시나 업무 내용' },
      content: { type: 'string', description: 'submit: 사용자가 본문을 직접 불러 준 경우에만' },
    },
    required: ['action'],
  },
  isAvailable: vazConfigured,
  run,
}

export function resetDailyReportToolForTests(): void {
  lastComposed = null
}
