/// The in-house request service: its session with the intranet account, the answer envelope, and
/// every call the request views and chat tools make. Nothing of it is written to disk.
import { getAppSettings } from '../../data/settings/settingsStore'
import { appFetch } from '../../host/appFetch'
import type { HttpRequestInit } from '../../host/http'
import { REQ_API_BASE } from './reqBoard'
import { fieldText } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

/// The request board's service also answers the in-house requests.
export const INHOUSE_API = REQ_API_BASE
export const JSON_HEADERS = { Accept: 'application/json', 'Content-Type': 'application/json' } as const
export const FORBIDDEN_CODE = 'F_E_003'
export const MAIL_ERROR_CODE = 'M_E_001'
export const LIST_PAGE_SIZE = 2000
export const LIST_MAX_PAGES = 5
export const CONFIRM_REPLY_TEXT = '확인하였습니다.'

const CONNECT_TIMEOUT_MS = 10_000
const COMPANY_CODE = 'LUMORA'
const UNREACHABLE_MESSAGE = '사내요청 서버에 연결할 수 없습니다.'
const NOT_LINKED_MESSAGE = 'VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.'

/// A failure of the in-house request service; the message is shown to the user.
export class InhouseReqError extends ServiceError {
  override name = 'InhouseReqError'
}

export interface InhouseRequest {
  seq: string
  title: string
  /// "YYYY-MM-DD".
  reqDate: string
  /// "YYYY-MM-DD" or "".
  hopeDate: string
  reqSabun: string
  resSabun: string
  /// "1" general request, "2" process request.
  reqFlag: string
  /// "1" new, "2" in progress, "3" finishing, "4" completed.
  process: string
  hasFile: boolean
  emergency: boolean
  replyCount: number
}

export interface InhouseEmployee {
  sabun: string
  name: string
  deptCd: string
  deptNm: string
  positionNm: string
  jikchkNm: string
  absence: string
  active: boolean
}

export interface InhouseFileInfo {
  dataSeq: string
  name: string
  size: number
}

export interface InhouseReplyInfo {
  sabun: string
  content: string
  /// "YYYY-MM-DD HH:MM".
  regDate: string
}

export interface InhouseRequestDetail {
  content: string
  files: InhouseFileInfo[]
  replies: InhouseReplyInfo[]
}

export interface InhouseEnvelope {
  status: number
  code: string
  message: string
  result: Record<string, unknown> | null
}

type Json = Record<string, unknown>

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value)
const entriesOf = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isObject) : [])
const trimmed = (value: unknown) => fieldText(value).trim()
const dateOnly = (value: unknown) => fieldText(value).slice(0, 10)

/// The envelope of an answer body; a body that is not a JSON object gives status 0 and empty fields.
export function parseInhouseEnvelope(body: unknown): InhouseEnvelope {
  if (!isObject(body)) return { status: 0, code: '', message: '', result: null }
  const status = typeof body.status === 'number' ? body.status : typeof body.status === 'string' ? Number(body.status) : 0
  return {
    status: Number.isFinite(status) ? status : 0,
    code: fieldText(body.code),
    message: fieldText(body.message),
    result: isObject(body.result) ? body.result : null,
  }
}

/// A value read once and kept; concurrent callers share the one read, and a failure is not kept.
class KeptOnce<T> {
  private value: T | null = null
  private running: Promise<T> | null = null
  private generation = 0

  get(load: () => Promise<T>): Promise<T> {
    if (this.value !== null) return Promise.resolve(this.value)
    if (!this.running) {
      const generation = this.generation
      const running = load().then((value) => {
        if (generation === this.generation) this.value = value
        return value
      })
      this.running = running
      running
        .finally(() => {
          if (this.running === running) this.running = null
        })
        .catch(() => undefined)
    }
    return this.running
  }

  /// Forgets the value, and a read in flight is no longer kept when it settles.
  clear(): void {
    this.value = null
    this.running = null
    this.generation++
  }

  /// Forgets the value only when it is still `value`.
  drop(value: T): void {
    if (this.value === value) this.value = null
  }
}

// The session and the employee list belong to the account that opened them: a re-link or unlink
// drops both, so another account's token or colleagues never outlive it.
let accountKey: string | null = null
const session = new KeptOnce<string>()
const employees = new KeptOnce<InhouseEmployee[]>()

interface Account {
  id: string
  password: string
}

async function currentAccount(): Promise<Account> {
  const settings = await getAppSettings()
  const password = settings.vaz_password ?? ''
  const key = `${settings.vaz_login_id ?? ''}\n${password}`
  if (key !== accountKey) {
    accountKey = key
    session.clear()
    employees.clear()
  }
  return { id: (settings.vaz_login_id ?? '').trim(), password }
}

/// Forgets the session and the employee list; for tests, which each start from a fresh page.
export function resetInhouseForTests(): void {
  accountKey = null
  session.clear()
  employees.clear()
}

/// One request and its envelope. The office-network code refuses whatever status carries it.
async function requestJson(url: string, init: HttpRequestInit): Promise<{ status: number; envelope: InhouseEnvelope }> {
  let response: Response
  try {
    response = await appFetch(url, { connectTimeout: CONNECT_TIMEOUT_MS, ...init })
  } catch {
    throw new InhouseReqError(UNREACHABLE_MESSAGE)
  }
  let body: unknown = null
  try {
    body = JSON.parse(await response.text())
  } catch {
    // Not JSON: an empty envelope.
  }
  const envelope = parseInhouseEnvelope(body)
  if (envelope.code === FORBIDDEN_CODE) throw new InhouseReqError('사내요청은 사내망에서만 사용할 수 있습니다.')
  return { status: response.status, envelope }
}

async function loginInhouse(account: Account): Promise<string> {
  if (!account.id || !account.password) throw new InhouseReqError(NOT_LINKED_MESSAGE)
  const { status, envelope } = await requestJson(`${INHOUSE_API}/login/check`, {
    method: 'POST',
    headers: JSON_HEADERS,
    body: JSON.stringify({ userCom: COMPANY_CODE, userId: account.id, userPass: account.password }),
  })
  const token = envelope.result?.Authorization
  if (envelope.status !== 200 || typeof token !== 'string') {
    throw new InhouseReqError(envelope.message.trim() || `사내요청 서버 로그인에 실패했습니다 (HTTP ${status})`)
  }
  return token
}

/// The kept session, the login in flight, or a new login shared by every caller until it settles.
async function ensureInhouseSession(): Promise<string> {
  const account = await currentAccount()
  return session.get(() => loginInhouse(account))
}

function authorizedInit(token: string, body: Json | FormData): HttpRequestInit {
  if (body instanceof FormData) return { method: 'POST', headers: { Accept: 'application/json', Authorization: token }, body }
  return { method: 'POST', headers: { ...JSON_HEADERS, Authorization: token }, body: JSON.stringify(body) }
}

/// An authenticated POST: a 401 or 403 forgets the session and tries once more with a new login.
async function inhousePost(path: string, body: Json | FormData, acceptedCodes: readonly string[] = [], retried = false): Promise<InhouseEnvelope> {
  const token = await ensureInhouseSession()
  const { status, envelope } = await requestJson(INHOUSE_API + path, authorizedInit(token, body))
  if ((status === 401 || status === 403) && !retried) {
    session.drop(token)
    return inhousePost(path, body, acceptedCodes, true)
  }
  if (envelope.status !== 200 && !acceptedCodes.includes(envelope.code)) {
    throw new InhouseReqError(envelope.message.trim() || `요청에 실패했습니다 (HTTP ${status})`)
  }
  return envelope
}

/// Replies not deleted, per request key.
export function countReplies(replies: unknown): Map<string, number> {
  const counts = new Map<string, number>()
  for (const reply of entriesOf(replies)) {
    if (reply.qorDelFlag === 'Y') continue
    const id = isObject(reply.id) && isObject(reply.id.id) ? reply.id.id : {}
    const seq = trimmed(id.qorReqSeq)
    counts.set(seq, (counts.get(seq) ?? 0) + 1)
  }
  return counts
}

/// The record of one list entry, or null when it has no key.
export function toRequest(entry: Json, replyCount: number): InhouseRequest | null {
  const seq = trimmed(isObject(entry.id) ? entry.id.qorReqSeq : undefined)
  if (!seq) return null
  return {
    seq,
    title: fieldText(entry.qorReqTitle),
    reqDate: dateOnly(entry.qorReqDate),
    hopeDate: dateOnly(entry.qorHDate),
    reqSabun: trimmed(entry.qorReqPerSabun),
    resSabun: trimmed(entry.qorResPerSabun),
    reqFlag: fieldText(entry.qorReqFlag),
    process: fieldText(entry.qorReqProcess),
    hasFile: entry.qorFileFlag === 'Y',
    emergency: entry.qorEmergencyFlag === 'Y',
    replyCount,
  }
}

// Keys are numbers written as text: "1000" comes after "999". A key that is not a number sorts by text.
function compareSeq(a: string, b: string): number {
  const [na, nb] = [Number(a), Number(b)]
  if (Number.isFinite(na) && Number.isFinite(nb) && na !== nb) return na - nb
  return a < b ? -1 : a > b ? 1 : 0
}

/// Newest registration first; on one date the higher key first.
export function compareRequests(a: InhouseRequest, b: InhouseRequest): number {
  if (a.reqDate !== b.reqDate) return a.reqDate < b.reqDate ? 1 : -1
  return compareSeq(b.seq, a.seq)
}

/// The requests of one list page, without deleted entries and notices, newest first.
export function normalizeRequestList(result: Json | null): InhouseRequest[] {
  const counts = countReplies(result?.RbmReplyDTO)
  const requests: InhouseRequest[] = []
  for (const entry of entriesOf(result?.RbmMainDTO)) {
    if (entry.qorDelFlag === 'Y' || entry.qorNoticeFlag === 'Y') continue
    const seq = trimmed(isObject(entry.id) ? entry.id.qorReqSeq : undefined)
    const request = toRequest(entry, counts.get(seq) ?? 0)
    if (request) requests.push(request)
  }
  return requests.sort(compareRequests)
}

/// Employees with a number and a name; inactive ones stay, so that old requests still show names.
export function normalizeEmployees(result: Json | null): InhouseEmployee[] {
  return entriesOf(result?.EmployeeDTO)
    .map((entry) => ({
      sabun: trimmed(isObject(entry.id) ? entry.id.sabun : undefined),
      name: trimmed(entry.employeeNm),
      deptCd: trimmed(entry.deptCd),
      deptNm: trimmed(entry.deptNm),
      positionNm: trimmed(entry.positionNm),
      jikchkNm: trimmed(entry.jikchkNm),
      absence: trimmed(entry.absence),
      active: trimmed(entry.delFlag) === 'N',
    }))
    .filter((employee) => employee.sabun && employee.name)
}

/// The body without carriage returns, the named files and the replies not deleted, oldest first.
export function normalizeDetail(result: Json | null): InhouseRequestDetail {
  const content = fieldText(entriesOf(result?.RbmConDTO)[0]?.qorCon).replace(/\r/g, '')
  const files = entriesOf(result?.RbmConFileDTO).flatMap((entry) => {
    const name = trimmed(entry.dataRealNm)
    const dataSeq = fieldText(isObject(entry.id) ? entry.id.dataSeq : undefined)
    if (!name || !dataSeq) return []
    const size = Number(entry.dataSize)
    return [{ dataSeq, name, size: Number.isFinite(size) ? size : 0 }]
  })
  const replies = entriesOf(result?.RbmReplyDTO)
    .filter((entry) => entry.qorDelFlag !== 'Y')
    .map((entry) => ({
      sabun: trimmed(entry.qorReplyPerSabun),
      content: fieldText(entry.qorReplyCon),
      regDate: fieldText(entry.qorRegDate).slice(0, 16).replace('T', ' '),
    }))
    .sort((a, b) => (a.regDate < b.regDate ? -1 : a.regDate > b.regDate ? 1 : 0))
  return { content, files, replies }
}

/// The requests of the stage ("0" all open ones, "4" completed ones) registered between the dates,
/// read in pages of 2000 up to 10000, newest first over all pages.
export async function fetchInhouseRequests(process: string, from: string, to: string, keyword: string): Promise<InhouseRequest[]> {
  const requests: InhouseRequest[] = []
  let seen = 0
  for (let page = 0; page < LIST_MAX_PAGES; page++) {
    const envelope = await inhousePost(`/request/list?page=${page}&size=${LIST_PAGE_SIZE}`, {
      qorReqType: '',
      qorReqProcess: process,
      qorReqType2: '',
      qorDateS: from,
      qorDateE: to,
      keyWord: keyword.trim(),
    })
    const entries = Array.isArray(envelope.result?.RbmMainDTO) ? envelope.result.RbmMainDTO.length : 0
    requests.push(...normalizeRequestList(envelope.result))
    seen += entries
    const total = Number(envelope.result?.totalCnt)
    if (entries === 0 || seen >= (Number.isFinite(total) ? total : 0)) break
  }
  return requests.sort(compareRequests)
}

/// Every employee, read once per run and account; concurrent callers share the one read.
export async function fetchInhouseEmployees(): Promise<InhouseEmployee[]> {
  await currentAccount()
  return employees.get(async () => {
    const list = normalizeEmployees((await inhousePost('/employee/list', {})).result)
    if (list.length === 0) throw new InhouseReqError('직원 목록이 비어 있습니다.')
    return list
  })
}

export async function fetchInhouseRequestDetail(seq: string): Promise<InhouseRequestDetail> {
  return normalizeDetail((await inhousePost('/request/detail', { qorReqSeq: seq })).result)
}

/// The bytes of an attached file. A 401 or 403 is retried once with a new login.
export async function downloadInhouseConFile(seq: string, dataSeq: string, retried = false): Promise<Uint8Array> {
  const token = await ensureInhouseSession()
  let response: Response
  try {
    response = await appFetch(`${INHOUSE_API}/request/downloadConFile`, {
      ...authorizedInit(token, { qorReqSeq: seq, dataSeq }),
      connectTimeout: CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new InhouseReqError(UNREACHABLE_MESSAGE)
  }
  if ((response.status === 401 || response.status === 403) && !retried) {
    session.drop(token)
    return downloadInhouseConFile(seq, dataSeq, true)
  }
  const bytes = new Uint8Array(await response.arrayBuffer())
  if (response.status < 200 || response.status > 299) {
    let message = ''
    try {
      message = parseInhouseEnvelope(JSON.parse(new TextDecoder().decode(bytes))).message.trim()
    } catch {
      // Not JSON: the status tells.
    }
    throw new InhouseReqError(message || `파일을 내려받지 못했습니다 (HTTP ${response.status})`)
  }
  return bytes
}

/// Creates the request, one per receiver; a failed notification mail is no failure but `mailFailed`.
export async function createInhouseRequest(fields: readonly (readonly [string, string])[], files: readonly File[]): Promise<{ mailFailed: boolean }> {
  const form = new FormData()
  for (const [name, value] of fields) form.append(name, value)
  for (const file of files) form.append('requestFile', file, file.name)
  const envelope = await inhousePost('/request/set', form, [MAIL_ERROR_CODE])
  return { mailFailed: envelope.code === MAIL_ERROR_CODE }
}

export async function createInhouseReply(seq: string, text: string): Promise<void> {
  const form = new FormData()
  form.append('qorReqSeq', seq)
  form.append('qorReplyCon', text)
  form.append('qorReqPerFlag', 'Y')
  form.append('smsQorPerSabunList', '')
  form.append('emailQorPerSabunList', '')
  await inhousePost('/reply/set', form)
}

/// Moves the request a stage on. The IT team lead's "reply" way acknowledges it and takes it as
/// manager; a refused assignment still counts as the move, with `managerFailed`.
export async function moveInhouseRequest(seq: string, way: 'move' | 'reply', mySabun: string): Promise<{ managerFailed: boolean }> {
  if (way === 'move') {
    await inhousePost('/request/move', { qorReqSeq: seq })
    return { managerFailed: false }
  }
  await createInhouseReply(seq, CONFIRM_REPLY_TEXT)
  try {
    await inhousePost('/request/rnd/set', { qorReqSeq: seq, qorManagerSabun: mySabun })
    return { managerFailed: false }
  } catch {
    return { managerFailed: true }
  }
}
