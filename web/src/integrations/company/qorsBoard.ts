/// Today's work-request boards of the five company servers: a fresh login at each, then its list.
import { formatDateIso } from '../../data/localTime'
import { appFetch } from '../../host/appFetch'
import { bearerHeader } from './jwt'
import { getSavedQorCredentials } from './qorAccount'
import { qorLogin } from './qorLogin'
import { normalizeBoardReport, type AliasReport } from './qorsBoardReport'
import { QORS_BOARD_ALIASES, qorsLoginUrl, qorsServerBase } from './qorsServers'
import { ServiceError } from '../../data/serviceError'

const CONNECT_TIMEOUT_MS = 10_000

export interface BoardFailure {
  alias: string
  message: string
}

export interface BoardFetchResult {
  reports: AliasReport[]
  failures: BoardFailure[]
}

/// A fetch in which no server answered; the message is shown to the user.
export class QorsBoardError extends ServiceError {
  override name = 'QorsBoardError'
}

export function boardListUrl(alias: string): string {
  return `${qorsServerBase(alias)}/api/v1/user/qorsBoard/dailyWorkList`
}

const inFlight = new Map<string, Promise<BoardFetchResult>>()

/// One server's report: a login there (its token used once, not stored), then the day's list.
export async function fetchAliasBoard(alias: string, companyId: string, loginId: string, password: string, searchDate: string): Promise<AliasReport> {
  const token = await qorLogin(companyId, loginId, password, qorsLoginUrl(alias))
  let response: Response
  try {
    response = await appFetch(boardListUrl(alias), {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json', Authorization: bearerHeader(token) },
      body: JSON.stringify({ searchDate }),
      connectTimeout: CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new Error('게시판 서버에 연결할 수 없습니다. 사내망인지 확인하세요.')
  }
  if (response.status === 403) throw new Error('사내망에서만 조회할 수 있습니다.')
  if (response.status === 401) throw new Error('인증이 거부되었습니다.')
  let body: unknown = null
  try {
    body = JSON.parse(await response.text())
  } catch {
    body = null
  }
  if (response.status < 200 || response.status > 299) {
    const message = (body as { message?: unknown } | null)?.message
    throw new Error((typeof message === 'string' && message.trim()) || `조회에 실패했습니다 (HTTP ${response.status})`)
  }
  return { alias, report: normalizeBoardReport(body) }
}

/// Every server at once; partial success is success, and only when none answered does it fail.
export async function fetchAllBoards(day: Date = new Date()): Promise<BoardFetchResult> {
  const saved = await getSavedQorCredentials()
  if (!saved) throw new QorsBoardError('루모라 로그인이 필요합니다. 좌측 하단에서 로그인해 주세요.')
  const searchDate = formatDateIso(day).replace(/-/g, '')
  const outcomes = await Promise.allSettled(
    QORS_BOARD_ALIASES.map((alias) => fetchAliasBoard(alias, saved.companyId, saved.id, saved.password, searchDate)),
  )
  const reports: AliasReport[] = []
  const failures: BoardFailure[] = []
  outcomes.forEach((outcome, index) => {
    if (outcome.status === 'fulfilled') reports.push(outcome.value)
    else {
      const reason: unknown = outcome.reason
      failures.push({ alias: QORS_BOARD_ALIASES[index], message: reason instanceof Error ? reason.message : String(reason) })
    }
  })
  if (reports.length === 0) {
    const messages = new Set(failures.map((failure) => failure.message))
    throw new QorsBoardError(
      messages.size === 1 ? failures[0].message : failures.map((failure) => `${failure.alias}: ${failure.message}`).join(' / '),
    )
  }
  return { reports, failures }
}

/// `fetchAllBoards` with one fetch in flight per day: callers asking for the same day share it, and
/// a caller asking for another day gets that day's own fetch.
export function getTodayBoard(day: Date = new Date()): Promise<BoardFetchResult> {
  const key = formatDateIso(day)
  let run = inFlight.get(key)
  if (!run) {
    run = fetchAllBoards(day).finally(() => inFlight.delete(key))
    inFlight.set(key, run)
  }
  return run
}
