import { describe, expect, it } from 'vitest'
import {
  buildRequestForm,
  canDragRequest,
  cardKind,
  checkRequestMove,
  collapseItPrefix,
  defaultPeriod,
  filterAddressBook,
  filterEmployees,
  filterRequests,
  isLabsMember,
  IT_TEAM_SABUN,
  splitKanban,
  stripItPrefix,
  withItPrefix,
  type RequestFormInput,
} from './inhouseRequestRules'
import type { InhouseEmployee, InhouseRequest } from './inhouseRequests'

const request = (overrides: Partial<InhouseRequest> = {}): InhouseRequest => ({
  seq: '1',
  title: '요청',
  reqDate: '2026-03-14',
  hopeDate: '',
  reqSabun: '1001',
  resSabun: '1002',
  reqFlag: '2',
  process: '1',
  hasFile: false,
  emergency: false,
  replyCount: 0,
  ...overrides,
})

const employee = (sabun: string, name: string, overrides: Partial<InhouseEmployee> = {}): InhouseEmployee => ({
  sabun,
  name,
  deptCd: '',
  deptNm: '',
  positionNm: '',
  jikchkNm: '',
  absence: '',
  active: true,
  ...overrides,
})

const LEAD = IT_TEAM_SABUN
const ONE_STEP = '한 단계씩만 옮길 수 있습니다 (새요청 → 진행중 → 마무리).'
const NOT_YOURS = '요청받은 사람 본인이거나 전산팀장 앞으로 온 요청만 옮길 수 있습니다.'
const BACKWARDS = '이전 단계로 이동할 수 없습니다.'

describe('checkRequestMove', () => {
  it.each([
    ['process request to itself', { process: '2' }, '2', '1002', { kind: 'skip' }],
    ['process request one step', { process: '2' }, '3', '1002', { kind: 'allowed', to: '3', via: 'move' }],
    ['process request backwards', { process: '2' }, '1', '1002', { kind: 'error', message: BACKWARDS }],
    ['process request two steps', { process: '1' }, '3', '1002', { kind: 'error', message: ONE_STEP }],
    ['general request skips the stage in progress', { reqFlag: '1', process: '1' }, '3', '1002', { kind: 'allowed', to: '3', via: 'move' }],
    ['general request onto the stage in progress', { reqFlag: '1', process: '1' }, '2', '1002', { kind: 'error', message: ONE_STEP }],
    ["someone else's request", { resSabun: '1003' }, '2', '1002', { kind: 'error', message: NOT_YOURS }],
    ["someone else's request, backwards first", { resSabun: '1003', process: '3' }, '2', '1002', { kind: 'error', message: BACKWARDS }],
    ['the lead takes a new IT request', { resSabun: LEAD }, '2', LEAD, { kind: 'allowed', to: '2', via: 'reply' }],
    ['another user moves a new IT request', { resSabun: LEAD }, '2', '1002', { kind: 'allowed', to: '2', via: 'move' }],
    ['the lead moves an IT request in progress', { resSabun: LEAD, process: '2' }, '3', LEAD, { kind: 'allowed', to: '3', via: 'move' }],
    ['the lead and a request addressed to the user', { resSabun: '1002' }, '2', LEAD, { kind: 'error', message: NOT_YOURS }],
  ])('%s', (_, overrides, target, mySabun, verdict) => expect(checkRequestMove(request(overrides), target, mySabun)).toEqual(verdict))
})

describe('kinds, columns and filters', () => {
  const requests = [
    request({ seq: 'a', process: '1', title: '[전산요청] 프린터', reqSabun: '1002' }),
    request({ seq: 'b', process: '2', resSabun: LEAD }),
    request({ seq: 'c', process: '3', reqFlag: '1', title: '전산 점검' }),
    request({ seq: 'd', process: '4' }),
    request({ seq: 'e', process: '1', reqSabun: '1005', resSabun: '1006' }),
  ]
  const seqs = (list: InhouseRequest[]) => list.map((entry) => entry.seq).join(' ')

  it('classifies by flag, then by title or receiver', () => {
    expect(requests.map(cardKind)).toEqual(['it', 'it', 'plain', 'proc', 'proc'])
  })

  it('puts the open stages on their columns in the given order', () => {
    const columns = splitKanban(requests)
    expect([seqs(columns.newReqs), seqs(columns.inProgress), seqs(columns.finishing)]).toEqual(['a e', 'b', 'c'])
  })

  it.each([
    ['all', '1002', 'a b c d e'],
    ['it', '1002', 'a b'],
    ['mine', '1002', 'a c d'],
    ['mine', '', ''],
  ] as const)('filter %s for %j', (filter, mySabun, shown) => expect(seqs(filterRequests(requests, filter, mySabun))).toBe(shown))

  it('lets only lab members drag, and only IT requests', () => {
    const staff = [employee('1002', '가', { deptCd: '3900' }), employee('1003', '나', { deptCd: '1100' })]
    expect([isLabsMember(staff, '1002'), isLabsMember(staff, '1003'), isLabsMember(staff, '')]).toEqual([true, false, false])
    expect(requests.map((entry) => canDragRequest(entry, true))).toEqual([true, true, true, false, false])
    expect(requests.some((entry) => canDragRequest(entry, false))).toBe(false)
  })
})

describe('the IT prefix', () => {
  it.each([
    ['[전산요청] 프린터', '프린터', '[전산요청] 프린터', '[전산요청] 프린터'],
    ['[전산요청][전산요청]  프린터', '프린터', '[전산요청] 프린터', '[전산요청] 프린터'],
    ['[전산요청] [전산요청] ', '', '[전산요청] ', '[전산요청] '],
    ['프린터 [전산요청]', '프린터 [전산요청]', '[전산요청] 프린터 [전산요청]', '프린터 [전산요청]'],
  ])('%j', (title, stripped, prefixed, collapsed) => {
    expect([stripItPrefix(title), withItPrefix(title), collapseItPrefix(title)]).toEqual([stripped, prefixed, collapsed])
  })
})

describe('employee search', () => {
  const staff = [
    employee('1001', 'Kim Hana', { deptNm: '개발팀', jikchkNm: '팀장' }),
    employee('1002', '이둘', { deptNm: '인사팀' }),
    employee('2003', '박셋', { deptNm: '개발팀', active: false }),
  ]
  const names = (list: InhouseEmployee[]) => list.map((entry) => entry.name)

  it.each([
    ['', ['Kim Hana', '이둘']],
    [' HANA ', ['Kim Hana']],
    ['100', ['Kim Hana', '이둘']],
    ['박셋', []],
  ])('picker %j', (query, found) => expect(names(filterEmployees(staff, query))).toEqual(found))

  it.each([
    ['all', '개발', [], ['Kim Hana']],
    ['all', '1002', [], ['이둘']],
    ['name', '개발', [], []],
    ['dept', '인사', [], ['이둘']],
    ['jikchk', '팀장', [], ['Kim Hana']],
    ['all', '', ['1001'], ['이둘']],
  ] as const)('address book %s %j without %j', (field, query, excluded, found) =>
    expect(names(filterAddressBook(staff, field, query, excluded))).toEqual(found),
  )
})

describe('defaultPeriod', () => {
  it.each([
    [new Date(2024, 1, 29, 15, 0), { from: '2023-03-01', to: '2024-02-29' }],
    [new Date(2026, 0, 1, 0, 5), { from: '2025-01-01', to: '2026-01-01' }],
    [new Date(2026, 2, 14, 23, 59), { from: '2025-03-14', to: '2026-03-14' }],
  ])('%s', (now, period) => expect(defaultPeriod(now)).toEqual(period))
})

describe('buildRequestForm', () => {
  const input = (overrides: Partial<RequestFormInput> = {}): RequestFormInput => ({
    reqFlag: '2',
    reqType: 'etc',
    title: ' 점검 ',
    content: ' 내용 ',
    receivers: ['1002'],
    invitees: [],
    hopeDate: '2026-03-14',
    emergency: false,
    notify: { mailReceiver: true, mailInvitee: true, smsReceiver: true, smsInvitee: true },
    today: '2026-03-14',
    ...overrides,
  })
  const errorOf = (overrides: Partial<RequestFormInput>) => {
    const result = buildRequestForm(input(overrides))
    return 'error' in result ? result.error : null
  }
  const fieldsOf = (overrides: Partial<RequestFormInput>) => {
    const result = buildRequestForm(input(overrides))
    if ('error' in result) throw new Error(result.error)
    return Object.fromEntries(result.fields)
  }

  it.each([
    ['empty title before everything', { title: ' ', content: '', receivers: [] }, '제목을 입력하세요.'],
    ['a title of only the IT prefix', { reqType: 'rnd', title: '[전산요청] ' }, '제목을 입력하세요.'],
    ['empty content', { content: '  ', receivers: [] }, '내용을 입력하세요.'],
    ['no receiver', { receivers: [], hopeDate: '' }, '요청받을 사람을 선택하세요.'],
    ['an invitee who receives', { invitees: ['1003', '1002'], hopeDate: '' }, '같은 사람을 요청받을 사람과 초대받을 사람에 함께 넣을 수 없습니다.'],
    ['a process request without a date', { hopeDate: '' }, '처리요청은 희망완료일이 필요합니다.'],
    ['a wished date in the past', { hopeDate: '2026-03-13', content: 'x'.repeat(5000) }, '희망완료일은 오늘 이후여야 합니다.'],
    ['content one past the limit', { content: 'x'.repeat(4001) }, '내용이 너무 깁니다 (최대 4000자).'],
    ['content at the limit', { content: 'x'.repeat(4000) }, null],
    ['content at the limit that escaping lengthens', { content: '<'.repeat(4000) }, null],
    ['a general request without a date', { reqFlag: '1', hopeDate: '' }, null],
  ] as const)('%s', (_, overrides, message) => expect(errorOf(overrides as Partial<RequestFormInput>)).toBe(message))

  it('gives the fields in the order the service reads them', () => {
    const result = buildRequestForm(
      input({
        reqType: 'rnd',
        title: '[전산요청] [전산요청] 모니터',
        content: 'a < b\r\n"c" & d\ne',
        receivers: ['1002', '1003'],
        invitees: ['1004'],
        hopeDate: '2026-03-21',
        emergency: true,
        notify: { mailReceiver: true, mailInvitee: false, smsReceiver: false, smsInvitee: true },
      }),
    )
    expect(result).toEqual({
      fields: [
        ['qorReqFlag', '2'],
        ['qorReqTitle', '[전산요청] 모니터'],
        ['qorReqNm', '연구소-20260314-0001'],
        ['qorHDate', '2026-03-21'],
        ['qorHPeriod', '8'],
        ['qorReceivePerSabunList', '1002,1003'],
        ['qorEmergencyFlag', 'Y'],
        ['qorReqType', 'rnd'],
        ['qorInvitePerSabunList', '1004'],
        ['qorCon', 'a &lt; b<br>&quot;c&quot; &amp; d<br>e'],
        ['mailFlag', 'Y'],
        ['mailInviteFlag', 'N'],
        ['smsFlag', 'N'],
        ['smsInviteFlag', 'Y'],
      ],
    })
  })

  it.each([
    ['today', { hopeDate: '2026-03-14' }, '1'],
    ['a week on', { hopeDate: '2026-03-21' }, '8'],
    ['over the spring clock change', { hopeDate: '2026-04-01', today: '2026-03-01' }, '32'],
  ])('a wished date of %s runs %s days', (_, overrides, days) => expect(fieldsOf(overrides).qorHPeriod).toBe(days))

  it('sends a general request without date or period, and the category prefix', () => {
    expect(fieldsOf({ reqFlag: '1', reqType: 'insu', hopeDate: '2026-03-20' })).toMatchObject({
      qorReqFlag: '1',
      qorReqTitle: '[4대보험] 점검',
      qorHDate: '',
      qorHPeriod: '',
      qorInvitePerSabunList: '',
    })
  })
})
