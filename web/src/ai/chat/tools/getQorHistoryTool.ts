/// get_qor_history: which menus of the company's work system the user used when, over at most 31 days.
import { dateRange } from '../../../integrations/company/historyDates'
import { fetchQorHistoryRange, QorHistoryError } from '../../../integrations/company/qorHistory'
import { buildQorHistoryContext, summarizeByMenu } from '../../../integrations/company/qorHistorySummary'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { companyLoginHeld } from './connectionChecks'
import { answeringFailures } from './serviceFailure'
import { dayArguments, inOrder, todayText } from './toolDates'

export const MAX_DAYS = 31
export const CARD_MENUS = 8

const historyFailure = (message: string) => `QORS 이력을 조회하지 못했다. 사유: ${message} 이 사유를 사용자에게 그대로 알리고, 이력을 지어내지 마라.`

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const given = dayArguments(args)
  if ('error' in given) return { content: given.error }
  const start = given.from || todayText()
  const [from, to] = inOrder(start, given.to || start)
  const days = dateRange(from, to, MAX_DAYS)
  if (days.length === 0) return { content: `조회할 날짜를 해석하지 못했다 (from=${from}, to=${to}). 날짜를 다시 확인하라.` }
  const first = days[0]
  const last = days[days.length - 1]
  ctx.onProgress(first === last ? `QORS ${first} 이력 조회 중` : `QORS ${first}~${last} 이력 조회 중`)
  const menu = argString(args, 'menu')
  const entries = await fetchQorHistoryRange(days, menu ? { menu } : {})
  const cut = days.length === MAX_DAYS && dateRange(from, to, MAX_DAYS + 1).length > MAX_DAYS
  const lines = [buildQorHistoryContext(entries, { from: first, to: last, menu: menu || undefined })]
  if (cut) lines.push(`(요청 기간이 ${MAX_DAYS}일을 넘어 앞 ${MAX_DAYS}일만 조회했다. 이 사실을 답변에 밝혀라.)`)
  const result: ToolResult = { grounded: true, content: lines.join('\n') }
  if (entries.length > 0) {
    result.card = {
      kind: 'rows',
      title: `QORS 이력 ${first}${first === last ? '' : ` ~ ${last}`} · ${entries.length}건`,
      rows: summarizeByMenu(entries)
        .slice(0, CARD_MENUS)
        .map((group) => ({ label: group.label, value: `${group.count}건 · ${group.first}~${group.last}` })),
    }
  }
  return result
}

export const getQorHistoryTool: ChatTool = {
  name: 'get_qor_history',
  description: [
    'QORS(루모라 업무 시스템) 접속 이력을 조회한다: 언제 어떤 메뉴를 썼는지("오늘 QORS에서 뭐 했지", "어제 접속 내역", "일일업무보고 써줘"에 필요한 자료).',
    '사내망에서만 조회되며 루모라 로그인이 필요하다. 한 번에 최대 31일까지 조회한다. 저장한 메모는 search_notes로 찾는다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      from: { type: 'string', description: '시작일 YYYY-MM-DD (기본 오늘)' },
      to: { type: 'string', description: '종료일 YYYY-MM-DD (기본 시작일)' },
      menu: { type: 'string', description: '메뉴 이름 일부. 한 종류의 업무로 좁힐 때만' },
    },
  },
  isAvailable: companyLoginHeld,
  run: answeringFailures([QorHistoryError], historyFailure, run),
}
