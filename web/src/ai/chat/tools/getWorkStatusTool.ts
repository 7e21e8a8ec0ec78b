/// get_work_status: the user's attendance of one month: the summary, each day's clock-in and out,
/// and the leave taken.
import {
  absenceReason,
  ensureWorkApiSession,
  fetchAbsenceRecords,
  fetchDailyWorkRecords,
  fetchLeaveRecords,
  fetchWorkSummary,
  formatMinutes,
  formatStampHm,
  formatWorkDate,
  formatWorkDateIso,
  leaveTotalCount,
  WorkApiError,
  type AbsenceRecord,
  type DailyWorkRecord,
  type LeaveRecord,
  type WorkSummary,
} from '../../../integrations/company/workApi'
import { formatDateIso } from '../../../data/localTime'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { vazConfigured } from './connectionChecks'
import { actionFailure, answeringFailures } from './serviceFailure'

const MONTH = /^\d{4}-\d{2}$/

function summaryLine(label: string, summary: WorkSummary | null): string {
  if (!summary) return `${label}은(는) 아직 월 집계가 없다 (진행 중인 달은 집계 전일 수 있다).`
  return (
    `${label} 요약: 적정 근무 ${summary.properWorkingHours}시간 · 실 근무 ${formatMinutes(summary.totalMinutes)} · ` +
    `이석 ${formatMinutes(summary.leaveMinutes)} · 근무시간비율 ${summary.workingHoursRatio}% · 상태 ${summary.status || '-'}`
  )
}

function dayLine(record: DailyWorkRecord, absences: Map<string, AbsenceRecord>): string {
  let line = `- ${formatWorkDate(record.yymmdd)} ${formatStampHm(record.goTime)}~${formatStampHm(record.leaveTime)} 근무 ${record.absence ? '-' : formatMinutes(record.workMinutes)}`
  if (record.overtimeMinutes > 0) line += ` · 연장 ${formatMinutes(record.overtimeMinutes)}`
  if (record.afkMinutes > 0) line += ` · 이석 ${formatMinutes(record.afkMinutes)}`
  if (record.absence) {
    const absence = absences.get(record.yymmdd)
    line += ` · 부재: ${absence ? absenceReason(absence.bookFlag) : '부재'}${absence?.note ? `(${absence.note})` : ''}`
  }
  return line
}

function leaveLine(record: LeaveRecord): string {
  const start = formatWorkDateIso(record.startDate)
  const end = formatWorkDateIso(record.endDate)
  return `- 신청 ${formatWorkDateIso(record.applyDate)} · ${start}${end && end !== start ? `~${end}` : ''} · ${record.category} · ${record.count}개`
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const month = argString(args, 'month') || formatDateIso(new Date()).slice(0, 7)
  if (!MONTH.test(month)) return { content: `month 형식이 올바르지 않다 (month=${month}). 'YYYY-MM'으로 넘겨라.` }
  const yymm = month.replace('-', '')
  const label = `${month.slice(0, 4)}년 ${Number(month.slice(5))}월`
  ctx.onProgress(`${label} 근태 조회 중`)
  const { sabun } = await ensureWorkApiSession()
  const [summary, days, absences, leaves] = await Promise.all([
    fetchWorkSummary(yymm),
    fetchDailyWorkRecords(sabun, yymm),
    fetchAbsenceRecords(sabun, yymm),
    fetchLeaveRecords(sabun, yymm),
  ])
  const lines = [summaryLine(label, summary)]
  if (days.length > 0) lines.push(`일별 출퇴근 ${days.length}일:`, ...days.map((record) => dayLine(record, absences)))
  else lines.push(`${label}의 출퇴근 기록이 없다.`)
  if (leaves.length > 0) lines.push(`휴가 사용 기록 ${leaves.length}건 (합계 ${leaveTotalCount(leaves)}개):`, ...leaves.map(leaveLine))
  lines.push('이 목록이 곧 조회 결과다. 여기 없는 기록·수치를 지어내지 마라.')
  const result: ToolResult = { grounded: true, content: lines.join('\n') }
  if (summary) {
    result.card = {
      kind: 'rows',
      title: `내 근무현황 ${label}`,
      rows: [
        { label: '실 근무시간', value: formatMinutes(summary.totalMinutes) },
        { label: '이석시간', value: formatMinutes(summary.leaveMinutes) },
        { label: '근무시간비율', value: `${summary.workingHoursRatio}%${summary.status ? ` (${summary.status})` : ''}` },
      ],
    }
  }
  return result
}

export const getWorkStatusTool: ChatTool = {
  name: 'get_work_status',
  description: [
    '내 근태를 조회한다: 월 요약(적정·실 근무시간, 이석, 비율, 상태), 일별 출퇴근, 휴가 사용("이번 달 실근무시간 얼마야", "지난달 휴가 며칠 썼어"). 조회 전용.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: { month: { type: 'string', description: "'YYYY-MM' (기본 이번 달). 상대적인 달은 달로 바꿔 넘긴다" } },
  },
  isAvailable: vazConfigured,
  run: answeringFailures([WorkApiError], actionFailure, run),
}
