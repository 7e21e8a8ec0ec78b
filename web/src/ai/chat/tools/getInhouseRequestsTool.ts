/// get_inhouse_requests: requests of the in-house request board by stage, period and keyword.
import { addDays } from '../../../data/calendarDays'
import { fetchInhouseEmployees, fetchInhouseRequests, InhouseReqError, type InhouseRequest } from '../../../integrations/company/inhouseRequests'
import { cardKind, defaultPeriod, KIND_LABELS, PROCESS_LABELS } from '../../../integrations/company/inhouseRequestRules'
import type { ChatTool, ToolResult } from '../chatTool'
import { argNumber, argString } from '../toolArgs'
import { vazConfigured } from './connectionChecks'
import { employeeNamer } from './inhouseNames'
import { oneLine } from '../../externalText'
import { actionFailure, answeringFailures } from './serviceFailure'
import { todayText } from './toolDates'

export const CARD_ROWS = 10
export const MAX_DAYS_BACK = 3650

/// The stage code sent to the service and the stage kept of its answer (null keeps every one).
export const STATUS_FILTERS: Readonly<Record<string, { code: string; keep: string | null }>> = {
  all: { code: '0', keep: null },
  new: { code: '0', keep: '1' },
  inprogress: { code: '0', keep: '2' },
  finishing: { code: '0', keep: '3' },
  done: { code: '4', keep: null },
}

/// The period: `days` back from today (at most 3650) when positive, else the service's default year.
export function requestPeriod(days: number | null, now: Date = new Date()): { from: string; to: string } {
  if (days === null || !(days > 0)) return defaultPeriod(now)
  const to = todayText()
  return { from: addDays(to, -Math.min(Math.round(days), MAX_DAYS_BACK)), to }
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const status = argString(args, 'status') || 'all'
  const filter = Object.hasOwn(STATUS_FILTERS, status) ? STATUS_FILTERS[status] : null
  if (!filter) return { content: `알 수 없는 status다: ${status}. all·new·inprogress·finishing·done 중 하나여야 한다.` }
  const { from, to } = requestPeriod(argNumber(args, 'days'))
  ctx.onProgress('사내요청 조회 중')
  const [listed, employees] = await Promise.all([fetchInhouseRequests(filter.code, from, to, argString(args, 'keyword')), fetchInhouseEmployees()])
  const requests = filter.keep ? listed.filter((request) => request.process === filter.keep) : listed
  if (requests.length === 0) return { grounded: true, content: `${from}~${to} 기간에 조건에 맞는 사내요청이 없다. 이 사실을 사용자에게 알려라.` }
  const nameOf = employeeNamer(employees)
  const stage = (request: InhouseRequest) => PROCESS_LABELS[request.process] ?? request.process
  const title = (request: InhouseRequest) => oneLine(request.title) || '(제목 없음)'
  const line = (request: InhouseRequest) =>
    `- [seq=${request.seq}] [${request.reqDate}] (${KIND_LABELS[cardKind(request)]}·${stage(request)}${request.emergency ? '·긴급' : ''}) ${title(request)} · ` +
    `${nameOf(request.reqSabun)} → ${nameOf(request.resSabun)}${request.replyCount > 0 ? ` · 댓글 ${request.replyCount}` : ''}`
  const lines = [
    `${from}~${to} 사내요청 ${requests.length}건:`,
    ...requests.map(line),
    '이 목록이 곧 조회 결과다. 여기 없는 요청을 지어내지 마라. 본문·댓글 내용이 필요하면 위 seq 값을 get_inhouse_request_detail에 그대로 넘겨라.',
  ]
  return {
    grounded: true,
    content: lines.join('\n'),
    card: {
      kind: 'rows',
      title: `사내요청 ${requests.length}건`,
      rows: requests.slice(0, CARD_ROWS).map((request) => ({
        label: `${request.reqDate} · ${stage(request)}`,
        value: `${title(request)} · ${nameOf(request.reqSabun)} → ${nameOf(request.resSabun)}`,
      })),
    },
  }
}

export const getInhouseRequestsTool: ChatTool = {
  name: 'get_inhouse_requests',
  description: [
    '사내요청 게시판의 요청을 조회한다("진행중인 사내요청 뭐 있어", "지난달 내가 받은 요청"). 사내망 전용.',
    '요청 등록은 도구로 할 수 없으니 open_app_screen(screen=integration, integration_tab=inhouseReq)으로 화면을 열고 안내하라. 본문·댓글은 get_inhouse_request_detail로 읽는다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      status: { type: 'string', enum: Object.keys(STATUS_FILTERS), description: 'all=진행 중인 전체(새요청·진행중·마무리, 기본), new, inprogress, finishing, done=완료' },
      keyword: { type: 'string', description: '제목·본문·댓글·요청자·담당자 이름에서 찾을 말' },
      days: { type: 'number', description: '오늘부터 거슬러 올라갈 기간(일). 기본 365' },
    },
  },
  isAvailable: vazConfigured,
  run: answeringFailures([InhouseReqError], actionFailure, run),
}
