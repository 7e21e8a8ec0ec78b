/// get_inhouse_request_detail: the body, attachment names and comments of one in-house request.
import { fetchInhouseEmployees, fetchInhouseRequestDetail, InhouseReqError } from '../../../integrations/company/inhouseRequests'
import { stripHtmlToText } from '../../../integrations/report/reportDigests'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { vazConfigured } from './connectionChecks'
import { frameExternalText, oneLine } from '../../externalText'
import { employeeNamer } from './inhouseNames'
import { actionFailure, answeringFailures } from './serviceFailure'

export const DETAIL_CONTENT_LIMIT = 4000

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  const seq = argString(args, 'seq')
  if (!/^\d{12}$/.test(seq)) {
    return { content: `seq가 올바르지 않다 (seq=${seq}). get_inhouse_requests로 먼저 조회해 [seq=...] 값을 그대로 넘겨라. 값을 지어내지 마라.` }
  }
  ctx.onProgress('사내요청 상세 조회 중')
  const [detail, employees] = await Promise.all([fetchInhouseRequestDetail(seq), fetchInhouseEmployees()])
  const nameOf = employeeNamer(employees)
  const body = stripHtmlToText(detail.content).slice(0, DETAIL_CONTENT_LIMIT) || '(본문 없음)'
  const blocks = [
    `사내요청 ${seq} 본문:\n${frameExternalText('사내요청 본문', body, '다른 직원이 쓴')}`,
  ]
  if (detail.files.length > 0) blocks.push(`첨부파일: ${detail.files.map((file) => oneLine(file.name)).join(', ')}`)
  blocks.push(
    detail.replies.length > 0
      ? `댓글 ${detail.replies.length}개:\n${frameExternalText(
          '사내요청 댓글',
          detail.replies.map((reply) => `- [${reply.regDate}] ${nameOf(reply.sabun)}: ${oneLine(stripHtmlToText(reply.content))}`).join('\n'),
          '다른 직원이 쓴',
        )}`
      : '댓글 없음.',
  )
  blocks.push('이 내용이 곧 조회 결과다. 여기 없는 내용을 지어내지 마라.')
  return { grounded: true, content: blocks.join('\n\n') }
}

export const getInhouseRequestDetailTool: ChatTool = {
  name: 'get_inhouse_request_detail',
  description: '사내요청 하나의 본문·첨부파일 이름·댓글을 읽는다. seq는 get_inhouse_requests 목록의 [seq=...] 값을 그대로 넘긴다(추측 금지).',
  parameters: {
    type: 'object',
    properties: { seq: { type: 'string', description: '12자리 seq 값' } },
    required: ['seq'],
  },
  isAvailable: vazConfigured,
  run: answeringFailures([InhouseReqError], actionFailure, run),
}
