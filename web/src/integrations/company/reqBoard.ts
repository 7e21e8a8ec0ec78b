/// The request board: today's in-house requests that concern the user, by the employee number of the
/// intranet account.
import { getAppSettings } from '../../data/settings/settingsStore'
import { appFetch } from '../../host/appFetch'
import { parseVazAccount } from '../vaz/vazAccount'
import { fieldText, isJsonObject } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

export const REQ_API_BASE = 'https://request.lumora.example'
export const REQ_BOARD_URL = `${REQ_API_BASE}/request/today`
/// The service's code for a caller outside the office network.
export const FORBIDDEN_CODE = 'F_E_003'

const CONNECT_TIMEOUT_MS = 10_000

export interface RequestReply {
  sabun: string
  content: string
  regDate: string
}

export interface BoardRequest {
  title: string
  reqdate: string
  content: string
  replyList: RequestReply[]
}

/// A failure of the request board; the message is shown to the user.
export class ReqBoardError extends ServiceError {
  override name = 'ReqBoardError'
}

/// True when the text holds a tag: "<", a letter, and later a ">".
export function looksLikeHtml(text: string): boolean {
  return /<[a-z][^]*>/i.test(text)
}

/// True when the date-time text starts with today's "YYYY-MM-DD".
export function isRegisteredToday(dateTime: string, today: string): boolean {
  return dateTime.slice(0, 10) === today
}

function requestTime(request: BoardRequest): number {
  const at = Date.parse(request.reqdate)
  return Number.isNaN(at) ? -Infinity : at
}

/// The requests of an answer, latest registration first; undated ones last.
export function normalizeRequests(answer: unknown): BoardRequest[] {
  const list = isJsonObject(answer) && isJsonObject(answer.result) ? answer.result.todayDTO : undefined
  if (!Array.isArray(list)) return []
  const requests = list.filter(isJsonObject).map((item) => ({
    title: fieldText(item.title),
    reqdate: fieldText(item.reqdate),
    content: fieldText(item.content),
    replyList: (Array.isArray(item.replyList) ? item.replyList : [])
      .filter(isJsonObject)
      .map((reply) => ({ sabun: fieldText(reply.sabun), content: fieldText(reply.content), regDate: fieldText(reply.regDate) })),
  }))
  return requests.sort((a, b) => {
    const [ta, tb] = [requestTime(a), requestTime(b)]
    return ta === tb ? 0 : tb > ta ? 1 : -1
  })
}

/// The employee number of the stored intranet account, or "".
export async function getMySabun(): Promise<string> {
  try {
    return parseVazAccount((await getAppSettings()).vaz_account ?? '')?.sabun.trim() ?? ''
  } catch {
    return ''
  }
}

/// Today's requests for the user, newest first.
export async function getTodayRequests(): Promise<BoardRequest[]> {
  const sabun = await getMySabun()
  if (!sabun) throw new ReqBoardError('VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.')
  let response: Response
  try {
    response = await appFetch(`${REQ_BOARD_URL}?${new URLSearchParams({ sabun })}`, {
      headers: { Accept: 'application/json' },
      connectTimeout: CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new ReqBoardError('사내요청 서버에 연결할 수 없습니다. 사내망인지 확인하세요.')
  }
  let body: unknown
  try {
    body = JSON.parse(await response.text())
  } catch {
    body = {}
  }
  const answer = isJsonObject(body) ? body : {}
  // The refusal code decides before the status: the office check reads the same whatever status carries it.
  if (answer.code === FORBIDDEN_CODE) throw new ReqBoardError('사내망에서만 조회할 수 있습니다.')
  if (response.status < 200 || response.status > 299) {
    const message = typeof answer.message === 'string' ? answer.message.trim() : ''
    throw new ReqBoardError(message || `사내요청 조회에 실패했습니다 (HTTP ${response.status})`)
  }
  return normalizeRequests(answer)
}
