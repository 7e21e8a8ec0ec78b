/// The pure rules of in-house requests: kinds, board columns, who may move what where, filters,
/// employee search, the default period and the new request's form fields.
import { DAY_MS, localDate } from '../../data/calendarDays'
import { formatDateIso } from '../../data/localTime'
import type { InhouseEmployee, InhouseRequest } from './inhouseRequests'

/// The IT team lead's employee number: requests addressed to it are IT requests.
export const IT_TEAM_SABUN = '2101'
/// The lab department, whose members may drag IT requests.
export const LABS_DEPT_CD = '3900'
/// The lab department's name, which starts every new request's name.
export const LABS_DEPT_NAME = '연구소'
export const TYPE_PREFIX = { rnd: '[전산요청] ', insu: '[4대보험] ', etc: '' } as const
export const CONTENT_LIMIT = 4000
export const KIND_LABELS = { it: '전산요청', proc: '처리요청', plain: '일반요청' } as const
export const PROCESS_LABELS: Readonly<Record<string, string>> = { '1': '새요청', '2': '진행중', '3': '마무리', '4': '완료' }

export type RequestKind = keyof typeof KIND_LABELS
export type RequestType = keyof typeof TYPE_PREFIX
export type RequestFilter = 'all' | 'it' | 'mine'
export type MoveVerdict = { kind: 'skip' } | { kind: 'error'; message: string } | { kind: 'allowed'; to: string; via: 'move' | 'reply' }

export interface KanbanColumns {
  newReqs: InhouseRequest[]
  inProgress: InhouseRequest[]
  finishing: InhouseRequest[]
}

export interface RequestFormInput {
  reqFlag: '1' | '2'
  reqType: RequestType
  title: string
  content: string
  receivers: readonly string[]
  invitees: readonly string[]
  hopeDate: string
  emergency: boolean
  notify: { mailReceiver: boolean; mailInvitee: boolean; smsReceiver: boolean; smsInvitee: boolean }
  /// "YYYY-MM-DD".
  today: string
}

export type RequestFormResult = { error: string } | { fields: [string, string][] }

const IT_PREFIX = '[전산요청]'

export function isItRequest(request: InhouseRequest): boolean {
  return request.title.includes('전산') || request.resSabun === IT_TEAM_SABUN
}

export function cardKind(request: InhouseRequest): RequestKind {
  if (request.reqFlag !== '2') return 'plain'
  return isItRequest(request) ? 'it' : 'proc'
}

/// The open stages' columns, each in the given order; other stages are on none.
export function splitKanban(requests: readonly InhouseRequest[]): KanbanColumns {
  const columns: KanbanColumns = { newReqs: [], inProgress: [], finishing: [] }
  for (const request of requests) {
    if (request.process === '1') columns.newReqs.push(request)
    else if (request.process === '2') columns.inProgress.push(request)
    else if (request.process === '3') columns.finishing.push(request)
  }
  return columns
}

export function isLabsMember(employees: readonly InhouseEmployee[], mySabun: string): boolean {
  return mySabun !== '' && employees.some((employee) => employee.sabun === mySabun && employee.deptCd === LABS_DEPT_CD)
}

export function canDragRequest(request: InhouseRequest, labsMember: boolean): boolean {
  return labsMember && isItRequest(request)
}

/// A general request skips the stage in progress.
export function nextProcess(request: InhouseRequest): string {
  if (request.process === '1') return request.reqFlag === '1' ? '3' : '2'
  return String(Number(request.process) + 1)
}

export function checkRequestMove(request: InhouseRequest, target: string, mySabun: string): MoveVerdict {
  if (target === request.process) return { kind: 'skip' }
  if (target < request.process) return { kind: 'error', message: '이전 단계로 이동할 수 없습니다.' }
  if (request.resSabun !== IT_TEAM_SABUN && request.resSabun !== mySabun) {
    return { kind: 'error', message: '요청받은 사람 본인이거나 전산팀장 앞으로 온 요청만 옮길 수 있습니다.' }
  }
  const to = nextProcess(request)
  if (target !== to) return { kind: 'error', message: '한 단계씩만 옮길 수 있습니다 (새요청 → 진행중 → 마무리).' }
  const leadTakesNew = request.process === '1' && request.resSabun === IT_TEAM_SABUN && mySabun === IT_TEAM_SABUN
  return { kind: 'allowed', to, via: leadTakesNew ? 'reply' : 'move' }
}

export function filterRequests(requests: readonly InhouseRequest[], filter: RequestFilter, mySabun: string): InhouseRequest[] {
  if (filter === 'it') return requests.filter((request) => cardKind(request) === 'it')
  if (filter === 'mine') return mySabun ? requests.filter((request) => request.reqSabun === mySabun || request.resSabun === mySabun) : []
  return [...requests]
}

/// The title without every leading "[전산요청]" and the blanks after each.
export function stripItPrefix(title: string): string {
  let rest = title
  while (rest.startsWith(IT_PREFIX)) rest = rest.slice(IT_PREFIX.length).trimStart()
  return rest
}

export function withItPrefix(title: string): string {
  return TYPE_PREFIX.rnd + stripItPrefix(title)
}

/// A title typed with the prefix twice or more keeps one.
export function collapseItPrefix(title: string): string {
  return /^\[전산요청\]\s*\[전산요청\]/.test(title) ? withItPrefix(title) : title
}

export function buildNameMap(employees: readonly InhouseEmployee[]): Map<string, string> {
  return new Map(employees.map((employee) => [employee.sabun, employee.name]))
}

/// Active employees whose name or number holds the query; all of them for a blank query.
export function filterEmployees(employees: readonly InhouseEmployee[], query: string): InhouseEmployee[] {
  const needle = query.trim().toLowerCase()
  return employees.filter((employee) => employee.active && (!needle || employee.name.toLowerCase().includes(needle) || employee.sabun.includes(needle)))
}

export type AddressBookField = 'all' | 'name' | 'dept' | 'jikchk'

export function filterAddressBook(
  employees: readonly InhouseEmployee[],
  field: AddressBookField,
  query: string,
  excluded: readonly string[],
): InhouseEmployee[] {
  const needle = query.trim().toLowerCase()
  const matches = (text: string) => text.toLowerCase().includes(needle)
  return employees.filter((employee) => {
    if (!employee.active || excluded.includes(employee.sabun)) return false
    if (!needle) return true
    if (field === 'name') return matches(employee.name)
    if (field === 'dept') return matches(employee.deptNm)
    if (field === 'jikchk') return matches(employee.jikchkNm)
    return [employee.name, employee.deptNm, employee.jikchkNm, employee.sabun].some(matches)
  })
}

/// Today and the same calendar date a year before, by the platform's date arithmetic (29 February
/// gives 1 March of the year before).
export function defaultPeriod(now: Date): { from: string; to: string } {
  const from = new Date(now.getFullYear() - 1, now.getMonth(), now.getDate())
  return { from: formatDateIso(from), to: formatDateIso(now) }
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
}

const yesNo = (flag: boolean) => (flag ? 'Y' : 'N')

/// The first failed check's message, or the service's fields in their order.
export function buildRequestForm(input: RequestFormInput): RequestFormResult {
  const title = (input.reqType === 'rnd' ? stripItPrefix(input.title) : input.title).trim()
  const content = input.content.trim()
  const process = input.reqFlag === '2'
  if (!title) return { error: '제목을 입력하세요.' }
  if (!content) return { error: '내용을 입력하세요.' }
  if (input.receivers.length === 0) return { error: '요청받을 사람을 선택하세요.' }
  if (input.invitees.some((sabun) => input.receivers.includes(sabun))) {
    return { error: '같은 사람을 요청받을 사람과 초대받을 사람에 함께 넣을 수 없습니다.' }
  }
  if (process && !input.hopeDate) return { error: '처리요청은 희망완료일이 필요합니다.' }
  if (process && input.hopeDate < input.today) return { error: '희망완료일은 오늘 이후여야 합니다.' }
  if (content.length > CONTENT_LIMIT) return { error: `내용이 너무 깁니다 (최대 ${CONTENT_LIMIT}자).` }
  const period = process ? String(Math.round((localDate(input.hopeDate).getTime() - localDate(input.today).getTime()) / DAY_MS) + 1) : ''
  return {
    fields: [
      ['qorReqFlag', process ? '2' : '1'],
      ['qorReqTitle', TYPE_PREFIX[input.reqType] + title],
      ['qorReqNm', `${LABS_DEPT_NAME}-${input.today.replace(/-/g, '')}-0001`],
      ['qorHDate', process ? input.hopeDate : ''],
      ['qorHPeriod', period],
      ['qorReceivePerSabunList', input.receivers.join(',')],
      ['qorEmergencyFlag', yesNo(input.emergency)],
      ['qorReqType', input.reqType],
      ['qorInvitePerSabunList', input.invitees.join(',')],
      ['qorCon', escapeHtml(content).replace(/\r?\n/g, '<br>')],
      ['mailFlag', yesNo(input.notify.mailReceiver)],
      ['mailInviteFlag', yesNo(input.notify.mailInvitee)],
      ['smsFlag', yesNo(input.notify.smsReceiver)],
      ['smsInviteFlag', yesNo(input.notify.smsInvitee)],
    ],
  }
}
