/// The MCP client's failures: the error class and the Korean texts for Notion's refusals.
import { ServiceError } from '../../data/serviceError'

/// A refusal or failure of Notion's MCP endpoint; `status` is the HTTP status behind it, or 0 for
/// protocol and tool errors and time-outs.
export class NotionMcpError extends ServiceError {
  override name = 'NotionMcpError'
}

const TOOL_ERROR_TEXTS: [RegExp, string, boolean][] = [
  [
    /upgrade|required.plan|plan_required|quota|usage.limit|allowance|billing|not_enabled/i,
    '노션 요금제 또는 사용량 제한으로 조회하지 못했습니다. 노션의 워크스페이스 이용 상태를 확인해 주세요.',
    true,
  ],
  [/rate.limit|too many requests/i, '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.', false],
  [/invalid.token|token.*expired|invalid_grant/i, '노션 인증이 만료되었습니다. 다시 연결해 주세요.', false],
  [/unknown tool|tool.*not found|invalid.*argument|validation_error/i, '노션 조회 요청을 처리하지 못했습니다. 앱을 최신 버전으로 실행해 주세요.', true],
  [
    /not found|could not find|찾을 수 없|does not exist|no access|unauthorized|forbidden/i,
    '노션 페이지 또는 뷰에 접근하지 못했습니다. 연결한 워크스페이스와 해당 링크의 열람 권한을 확인해 주세요.',
    true,
  ],
]

/// The user's message for an error text of Notion: a known kind explained (with the text beneath
/// where it helps), else the text itself.
export function describeToolError(text: string): string {
  const trimmed = text.trim()
  if (!trimmed) return '노션 도구가 오류를 반환했습니다.'
  for (const [pattern, message, withText] of TOOL_ERROR_TEXTS) {
    if (pattern.test(trimmed)) return withText ? `${message}\n${trimmed}` : message
  }
  return trimmed
}

const firstString = (...values: unknown[]) => values.find((value): value is string => typeof value === 'string' && value.trim() !== '')

/// The reason a refusing server gives: a JSON body's message fields, else its text without tags.
export async function serverMessage(response: Response): Promise<string> {
  let body: string
  try {
    body = (await response.text()).trim()
  } catch {
    return ''
  }
  console.warn(`[노션] HTTP ${response.status}:`, body.slice(0, 500))
  if (!body) return ''
  try {
    const data = JSON.parse(body) as Record<string, unknown> | null
    if (data && typeof data === 'object') {
      const inner = data.error && typeof data.error === 'object' ? (data.error as Record<string, unknown>).message : undefined
      const found = firstString(data.error_description, data.message, inner, data.error)
      if (found) return found.slice(0, 200)
    }
  } catch {
    // Not JSON: read as text below.
  }
  return body.replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ').trim().slice(0, 120)
}

/// The `NotionMcpError` of a refused HTTP request.
export async function httpError(response: Response): Promise<NotionMcpError> {
  const status = response.status
  const reason = await serverMessage(response)
  if (status === 429) return new NotionMcpError('노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.', 429)
  if (status === 401) return new NotionMcpError('노션 인증이 만료되었습니다.', 401)
  if (status === 403 && /origin/i.test(reason)) {
    return new NotionMcpError(
      `노션이 요청을 거부했습니다 (403: ${reason}). 권한 문제가 아니라 앱 요청 헤더 문제입니다 — 앱을 최신 빌드로 다시 실행하세요.`,
      403,
    )
  }
  if (status === 403) return new NotionMcpError(describeToolError(reason || 'forbidden'), 403)
  return new NotionMcpError(`노션 MCP 요청 실패 (HTTP ${status}${reason ? `: ${reason}` : ''})`, status)
}
