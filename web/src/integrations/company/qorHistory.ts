/// The activity-history service: which menus of the work system the user opened and when, read for
/// whole days or spans of one day.
import { appFetch } from '../../host/appFetch'
import { toDateString, toTimeString } from './historyDates'
import { bearerHeader } from './jwt'
import { ensureQorToken } from './qorAccount'
import { fieldText } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

export const QOR_HISTORY_URL = 'https://history.lumora.example/api/qor-history'
export const MAX_BISECT_DEPTH = 6
export const DAY_START = '00:00:00'
export const DAY_END = '23:59:59'
/// The work-request board's own list: reading the board would otherwise show up as activity.
export const EXCLUDED_CMDS: readonly string[] = ['/user/qorsBoard/dailyWorkList']

const CONNECT_TIMEOUT_MS = 15_000
const TOO_MANY_RE = /초과|너무 많|too many|limit|max/i
const LAST_SECOND = 86_399

/// One use of one menu; `menu` is null when the service named none.
export interface QorHistoryEntry {
  date: string
  time: string
  comCd: string
  clientCd: string
  cmd: string
  model: string
  cls: string
  menu: string | null
}

/// A failure of the history service; the message is shown to the user.
export class QorHistoryError extends ServiceError {
  override name = 'QorHistoryError'
}

export const NO_TOKEN_MESSAGE = '루모라 로그인이 필요합니다. 좌측 하단에서 로그인해 주세요.'

/// "YYMMDDHHMMSS" of a date and a time.
export function toQorStamp(date: string, time: string): string {
  return date.replace(/-/g, '').slice(2) + time.replace(/:/g, '')
}

/// Seconds since midnight; missing or non-numeric parts count as 0.
export function timeToSeconds(time: string): number {
  const [h, m, s] = time.split(':').map((part) => {
    const value = Number.parseInt(part, 10)
    return Number.isNaN(value) ? 0 : value
  })
  return (h ?? 0) * 3600 + (m ?? 0) * 60 + (s ?? 0)
}

/// "HH:MM:SS" of seconds since midnight, clamped to the day.
export function secondsToTime(seconds: number): string {
  const clamped = Math.min(LAST_SECOND, Math.max(0, Math.floor(seconds)))
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${pad(Math.floor(clamped / 3600))}:${pad(Math.floor((clamped % 3600) / 60))}:${pad(clamped % 60)}`
}

// The service writes "-" for an empty field.
function entryText(value: unknown): string {
  const text = fieldText(value).trim()
  return text === '-' ? '' : text
}

/// The entries of a service answer; records without a date or a time are dropped.
export function parseHistoryItems(answer: unknown): QorHistoryEntry[] {
  const items = (answer as { items?: unknown } | null)?.items
  if (!Array.isArray(items)) return []
  const entries: QorHistoryEntry[] = []
  for (const item of items) {
    if (typeof item !== 'object' || item === null) continue
    const record = item as Record<string, unknown>
    const date = entryText(record.Date)
    const time = entryText(record.Time)
    if (!date || !time) continue
    const menu = entryText(record.Menu)
    entries.push({
      date,
      time,
      comCd: entryText(record.ComCd),
      clientCd: entryText(record.ClientCd),
      cmd: entryText(record.CMD),
      model: entryText(record.Model),
      cls: entryText(record.Class),
      menu: menu || null,
    })
  }
  return entries
}

async function readJson(response: Response): Promise<unknown> {
  try {
    return JSON.parse(await response.text())
  } catch {
    return null
  }
}

/// Reads one span of one day; a span the service refuses as too large is read in halves, up to
/// MAX_BISECT_DEPTH levels deep.
export async function fetchRange(token: string, date: string, start: string, end: string, menu?: string, depth = 0): Promise<QorHistoryEntry[]> {
  const query = new URLSearchParams({ from: toQorStamp(date, start), to: toQorStamp(date, end) })
  if (menu) query.set('menu', menu)
  let response: Response
  try {
    response = await appFetch(`${QOR_HISTORY_URL}?${query}`, {
      headers: { Accept: 'application/json', Authorization: bearerHeader(token) },
      connectTimeout: CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new QorHistoryError('이력 서버에 연결할 수 없습니다.')
  }
  if (response.status === 403) throw new QorHistoryError('사내망(허용된 IP)에서만 조회할 수 있습니다.')
  if (response.status === 401) throw new QorHistoryError('로그인이 필요합니다. 다시 로그인해 주세요.')
  const body = await readJson(response)
  if (response.status < 200 || response.status > 299) {
    const detail = (body as { detail?: unknown } | null)?.detail
    const detailText = typeof detail === 'string' ? detail : ''
    if (response.status === 400 && TOO_MANY_RE.test(detailText) && depth < MAX_BISECT_DEPTH) {
      const from = timeToSeconds(start)
      const to = timeToSeconds(end)
      if (to - from >= 2) {
        const middle = Math.floor((from + to) / 2)
        const first = await fetchRange(token, date, start, secondsToTime(middle), menu, depth + 1)
        const second = await fetchRange(token, date, secondsToTime(middle + 1), end, menu, depth + 1)
        return [...first, ...second]
      }
    }
    throw new QorHistoryError(detailText || `이력 조회에 실패했습니다 (HTTP ${response.status})`)
  }
  return parseHistoryItems(body)
}

export function excludeNoiseCmds(entries: QorHistoryEntry[]): QorHistoryEntry[] {
  return entries.filter((entry) => !EXCLUDED_CMDS.includes(entry.cmd))
}

/// A token for the service, or QorHistoryError when the user is signed out.
export async function requireHistoryToken(): Promise<string> {
  const token = await ensureQorToken()
  if (!token) throw new QorHistoryError(NO_TOKEN_MESSAGE)
  return token
}

/// The entries of the given days straight from the service (no cache), one day after another; days
/// after today are skipped.
export async function fetchQorHistoryRange(dates: readonly string[], options: { menu?: string } = {}, now: Date = new Date()): Promise<QorHistoryEntry[]> {
  const token = await requireHistoryToken()
  const today = toDateString(now)
  const days = [...new Set(dates)].sort().filter((date) => date <= today)
  const entries: QorHistoryEntry[] = []
  for (const date of days) {
    const end = date === today ? toTimeString(now) : DAY_END
    entries.push(...(await fetchRange(token, date, DAY_START, end, options.menu)))
  }
  return excludeNoiseCmds(entries)
}
