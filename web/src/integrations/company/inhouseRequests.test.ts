import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeInhouse, type FakeInhouse, type InhouseEntry } from '@fakes/fakeInhouse'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import {
  createInhouseReply,
  createInhouseRequest,
  downloadInhouseConFile,
  fetchInhouseEmployees,
  fetchInhouseRequestDetail,
  fetchInhouseRequests,
  InhouseReqError,
  moveInhouseRequest,
  normalizeDetail,
  normalizeRequestList,
  parseInhouseEnvelope,
  resetInhouseForTests,
} from './inhouseRequests'

const entry = (seq: string, overrides: Partial<InhouseEntry> = {}): InhouseEntry => ({
  seq,
  title: `요청 ${seq}`,
  reqDate: '2026-03-14',
  reqSabun: '1001',
  resSabun: '1002',
  reqFlag: '2',
  process: '1',
  ...overrides,
})

const failure = (run: Promise<unknown>) =>
  run.then(
    () => 'no failure',
    (error: unknown) => (error instanceof InhouseReqError ? error.message : `not an InhouseReqError: ${String(error)}`),
  )

describe('parseInhouseEnvelope', () => {
  it.each([
    [{ status: 200, code: 'S', message: 'm', result: { a: 1 } }, { status: 200, code: 'S', message: 'm', result: { a: 1 } }],
    [{ status: '403', code: 7 }, { status: 403, code: '7', message: '', result: null }],
    [{ status: true, result: [1] }, { status: 0, code: '', message: '', result: null }],
    [{ status: 'abc' }, { status: 0, code: '', message: '', result: null }],
    ['<html>', { status: 0, code: '', message: '', result: null }],
    [null, { status: 0, code: '', message: '', result: null }],
  ])('%j', (body, envelope) => expect(parseInhouseEnvelope(body)).toEqual(envelope))
})

describe('normalizing answers', () => {
  it('drops deleted entries, notices and keyless ones, counts live replies and orders keys as numbers', () => {
    const requests = normalizeRequestList({
      RbmMainDTO: [
        { id: { qorReqSeq: ' 999 ' }, qorReqDate: '2026-03-14T09:00:00', qorReqTitle: 'a', qorFileFlag: 'Y' },
        { id: { qorReqSeq: '1000' }, qorReqDate: '2026-03-14T08:00:00', qorHDate: '2026-03-20T00:00', qorEmergencyFlag: 'Y' },
        { id: { qorReqSeq: '1001' }, qorReqDate: '2026-03-15', qorDelFlag: 'Y' },
        { id: { qorReqSeq: '1002' }, qorReqDate: '2026-03-15', qorNoticeFlag: 'Y' },
        { id: { qorReqSeq: '  ' }, qorReqDate: '2026-03-15' },
        { id: { qorReqSeq: '5' }, qorReqDate: '2026-03-13' },
        'not an entry',
      ],
      RbmReplyDTO: [
        { id: { id: { qorReqSeq: '999' } } },
        { id: { id: { qorReqSeq: ' 999' } }, qorDelFlag: 'N' },
        { id: { id: { qorReqSeq: '999' } }, qorDelFlag: 'Y' },
      ],
    })
    expect(requests.map((request) => [request.seq, request.replyCount])).toEqual([
      ['1000', 0],
      ['999', 2],
      ['5', 0],
    ])
    expect(requests[0]).toMatchObject({ reqDate: '2026-03-14', hopeDate: '2026-03-20', emergency: true, hasFile: false })
    expect(requests[1]).toMatchObject({ title: 'a', hopeDate: '', hasFile: true })
  })

  it('keeps named files and live replies, with registration times cut to minutes', () => {
    expect(
      normalizeDetail({
        RbmConDTO: [{ qorCon: 'line\r\nnext' }, { qorCon: 'second' }],
        RbmConFileDTO: [
          { id: { dataSeq: 1 }, dataRealNm: ' a.pdf ', dataSize: '2048' },
          { id: { dataSeq: '2' }, dataRealNm: '  ' },
          { id: {}, dataRealNm: 'nokey.txt' },
          { id: { dataSeq: '3' }, dataRealNm: 'b', dataSize: 'big' },
        ],
        RbmReplyDTO: [
          { qorReplyPerSabun: ' 1002 ', qorReplyCon: 'later', qorRegDate: '2026-03-14T11:05:59' },
          { qorReplyPerSabun: '1003', qorReplyCon: 'gone', qorRegDate: '2026-03-14T10:00:00', qorDelFlag: 'Y' },
          { qorReplyPerSabun: '1001', qorReplyCon: 'first', qorRegDate: '2026-03-14T09:30:00.000' },
        ],
      }),
    ).toEqual({
      content: 'line\nnext',
      files: [
        { dataSeq: '1', name: 'a.pdf', size: 2048 },
        { dataSeq: '3', name: 'b', size: 0 },
      ],
      replies: [
        { sabun: '1001', content: 'first', regDate: '2026-03-14 09:30' },
        { sabun: '1002', content: 'later', regDate: '2026-03-14 11:05' },
      ],
    })
  })
})

describe('the in-house request client', () => {
  const kit = useTestKit()
  let fake: FakeInhouse

  beforeEach(async () => {
    resetInhouseForTests()
    fake = await startFakeInhouse()
    fake.accounts.set('kim', 'pw')
    installFakeHttp(kit.bridge, fake.redirects)
    await updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw' })
  })
  afterEach(() => fake.server.close())

  it('asks for the account first and sends nothing without one', async () => {
    await updateAppSettings({ vaz_login_id: '', vaz_password: '' })
    expect(await failure(fetchInhouseRequests('0', '2025-03-14', '2026-03-14', ''))).toBe(
      'VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.',
    )
    expect(fake.server.requests).toHaveLength(0)
  })

  it('logs in once for concurrent callers and sends the token exactly as returned', async () => {
    fake.entries = [entry('1')]
    fake.employees = [{ sabun: '1001', name: '김하나' }]
    await Promise.all([fetchInhouseRequests('0', '2025-03-14', '2026-03-14', '  회의 '), fetchInhouseEmployees(), fetchInhouseEmployees()])
    expect(fake.logins()).toHaveLength(1)
    expect(JSON.parse(fake.logins()[0].body.toString())).toEqual({ userCom: 'LUMORA', userId: 'kim', userPass: 'pw' })
    expect(fake.calls('/employee/list')).toHaveLength(1)
    const list = fake.calls('/request/list')[0]
    expect(list.headers.authorization).toBe('inhouse-session-1')
    expect(list.headers['content-type']).toBe('application/json')
    expect(fake.listCalls()[0]).toEqual({
      page: 0,
      size: 2000,
      body: { qorReqType: '', qorReqProcess: '0', qorReqType2: '', qorDateS: '2025-03-14', qorDateE: '2026-03-14', keyWord: '회의' },
    })
  })

  it('tells a refused login by its message', async () => {
    fake.accounts.set('kim', 'other')
    expect(await failure(fetchInhouseEmployees())).toBe('아이디 또는 비밀번호가 올바르지 않습니다.')
    fake.accounts.set('kim', 'pw')
    fake.employees = [{ sabun: '1', name: '가' }]
    expect(await fetchInhouseEmployees()).toHaveLength(1)
  })

  it('renews an expired session once, and reports a second refusal', async () => {
    fake.entries = [entry('1')]
    await fetchInhouseRequests('0', '', '', '')
    fake.expireSessions()
    expect(await fetchInhouseRequests('0', '', '', '')).toHaveLength(1)
    expect(fake.logins()).toHaveLength(2)
    fake.rejectAll = true
    expect(await failure(fetchInhouseRequests('0', '', '', ''))).toBe('요청에 실패했습니다 (HTTP 401)')
    expect(fake.logins()).toHaveLength(3)
  })

  it('reports the office network on F_E_003 with 403 and does not log in again', async () => {
    fake.offsite = true
    expect(await failure(fetchInhouseEmployees())).toBe('사내요청은 사내망에서만 사용할 수 있습니다.')
    fake.offsite = false
    fake.employees = [{ sabun: '1', name: '가' }]
    await fetchInhouseEmployees()
    const logins = fake.logins().length
    fake.offsite = true
    expect(await failure(fetchInhouseRequestDetail('1'))).toBe('사내요청은 사내망에서만 사용할 수 있습니다.')
    expect(fake.logins()).toHaveLength(logins)
    expect(fake.calls('/request/detail')).toHaveLength(1)
  })

  it('reports an unreachable service', async () => {
    await fake.server.close()
    expect(await failure(fetchInhouseEmployees())).toBe('사내요청 서버에 연결할 수 없습니다.')
  })

  it.each([
    ['a full page with a total beyond it reads on', 2500, false, [0, 1], 2500],
    ['a full page without a total is the only one', 2500, true, [0], 2000],
    ['never more than five pages', 12_500, false, [0, 1, 2, 3, 4], 10_000],
  ])('%s', async (_, count, omitTotal, pages, listed) => {
    fake.entries = Array.from({ length: count }, (_, i) => entry(String(i + 1)))
    fake.omitTotal = omitTotal
    expect(await fetchInhouseRequests('0', '', '', '')).toHaveLength(listed)
    expect(fake.listCalls().map((call) => call.page)).toEqual(pages)
  })

  it('orders the whole list over its pages, keys of one date as numbers', async () => {
    fake.entries = [
      ...Array.from({ length: 2000 }, (_, i) => entry(String(i + 1), { reqDate: '2026-03-01' })),
      entry('9', { reqDate: '2026-03-14' }),
      entry('10', { reqDate: '2026-03-14' }),
    ]
    const requests = await fetchInhouseRequests('0', '', '', '')
    expect(requests.slice(0, 4).map((request) => request.seq)).toEqual(['10', '9', '2000', '1999'])
  })

  it('drops the session and employees when the intranet account is re-linked or removed', async () => {
    fake.accounts.set('park', 'pw2')
    fake.employees = [{ sabun: '1', name: '가' }]
    await fetchInhouseEmployees()
    fake.employees = [{ sabun: '2', name: '나' }]
    await updateAppSettings({ vaz_login_id: 'park', vaz_password: 'pw2' })
    expect((await fetchInhouseEmployees()).map((employee) => employee.name)).toEqual(['나'])
    expect(fake.logins().map((login) => JSON.parse(login.body.toString()).userId)).toEqual(['kim', 'park'])
    expect(fake.calls('/employee/list').map((call) => call.headers.authorization)).toEqual(['inhouse-session-1', 'inhouse-session-2'])
    await updateAppSettings({ vaz_login_id: '', vaz_password: '' })
    expect(await failure(fetchInhouseEmployees())).toBe('VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.')
  })

  it('keeps no empty employee list', async () => {
    fake.employees = [{ sabun: '', name: '무번호' }]
    expect(await failure(fetchInhouseEmployees())).toBe('직원 목록이 비어 있습니다.')
    fake.employees = [{ sabun: '7', name: '가', active: false }]
    expect(await fetchInhouseEmployees()).toEqual([
      { sabun: '7', name: '가', deptCd: '', deptNm: '', positionNm: '', jikchkNm: '', absence: '', active: false },
    ])
  })

  it('downloads the raw bytes of a file, renewing the session once', async () => {
    const bytes = Buffer.from([0, 255, 13, 10, 0x7b, 1, 2, 3])
    fake.entries = [entry('1', { files: [{ dataSeq: '4', name: 'raw.bin', bytes }] })]
    await fetchInhouseRequestDetail('1')
    fake.expireSessions()
    expect(Buffer.from(await downloadInhouseConFile('1', '4'))).toEqual(bytes)
    expect(fake.logins()).toHaveLength(2)
    expect(await failure(downloadInhouseConFile('1', '5'))).toBe('파일이 없습니다.')
  })

  it('sends the form fields in order and then every file, and takes M_E_001 as a success without mail', async () => {
    const fields: [string, string][] = [
      ['qorReqFlag', '2'],
      ['qorReqTitle', '제목'],
      ['qorReceivePerSabunList', '1002,1003'],
    ]
    const files = [new File([new Uint8Array([1, 2, 3])], '보고서.pdf'), new File(['b'], 'b.txt')]
    expect(await createInhouseRequest(fields, files)).toEqual({ mailFailed: false })
    expect(fake.creations[0]).toEqual([
      { name: 'qorReqFlag', value: '2' },
      { name: 'qorReqTitle', value: '제목' },
      { name: 'qorReceivePerSabunList', value: '1002,1003' },
      { name: 'requestFile', fileName: '보고서.pdf', bytes: Buffer.from([1, 2, 3]) },
      { name: 'requestFile', fileName: 'b.txt', bytes: Buffer.from('b') },
    ])
    expect(fake.calls('/request/set')[0].headers.accept).toBe('application/json')
    expect(fake.entries.map((created) => created.resSabun)).toEqual(['1002', '1003'])
    fake.mailFails = true
    expect(await createInhouseRequest(fields, [])).toEqual({ mailFailed: true })
  })

  it('posts a reply as multipart in its order', async () => {
    fake.entries = [entry('1')]
    await createInhouseReply('1', '<b>네</b>')
    expect(fake.replyPosts[0]).toEqual([
      { name: 'qorReqSeq', value: '1' },
      { name: 'qorReplyCon', value: '<b>네</b>' },
      { name: 'qorReqPerFlag', value: 'Y' },
      { name: 'smsQorPerSabunList', value: '' },
      { name: 'emailQorPerSabunList', value: '' },
    ])
  })

  it('moves by the move call, or acknowledges and takes the request as IT manager', async () => {
    fake.entries = [entry('1'), entry('2')]
    expect(await moveInhouseRequest('1', 'move', '2101')).toEqual({ managerFailed: false })
    expect(fake.entries[0].process).toBe('2')
    expect(await moveInhouseRequest('2', 'reply', '2101')).toEqual({ managerFailed: false })
    expect(fake.replyPosts[0][1]).toEqual({ name: 'qorReplyCon', value: '확인하였습니다.' })
    expect(JSON.parse(fake.calls('/request/rnd/set')[0].body.toString())).toEqual({ qorReqSeq: '2', qorManagerSabun: '2101' })
    fake.managerFails = true
    expect(await moveInhouseRequest('2', 'reply', '2101')).toEqual({ managerFailed: true })
    expect(await failure(moveInhouseRequest('404', 'move', '2101'))).toBe('요청을 찾을 수 없습니다.')
  })
})
