// A fake of the in-house request service: login, the paged list, employees, detail, file download,
// creation with attachments, replies, moves and the IT manager assignment. HTTPS under the request
// service's host name with a test CA (end-to-end), or plain HTTP on 127.0.0.1 with `redirects` for
// page tests. It shares its host with the request board fake, so a test starts one or the other.
import type { ServerResponse } from 'node:http'
import { REQUEST_HOST } from './fakeCompanyReport'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

/** One list entry as the service writes it; `seq` and the rest become its DTO fields. */
export interface InhouseEntry {
  seq: string
  title: string
  reqDate: string
  hopeDate?: string
  reqSabun: string
  resSabun: string
  reqFlag: '1' | '2'
  process: '1' | '2' | '3' | '4'
  emergency?: boolean
  deleted?: boolean
  notice?: boolean
  content?: string
  files?: InhouseFile[]
  replies?: InhouseReply[]
}

export interface InhouseFile {
  dataSeq: string
  name: string
  bytes: Buffer
}

export interface InhouseReply {
  sabun: string
  content: string
  regDate: string
  deleted?: boolean
}

export interface InhouseEmployeeEntry {
  sabun: string
  name: string
  deptCd?: string
  deptNm?: string
  positionNm?: string
  jikchkNm?: string
  absence?: string
  active?: boolean
}

/** One multipart part as it arrived: a text field, or a file with its name and bytes. */
export type MultipartPart = { name: string; value: string } | { name: string; fileName: string; bytes: Buffer }

export interface FakeInhouse {
  server: FakeServer
  /** Page tests: the product origin mapped to this fake. */
  redirects: Record<string, string>
  /** Login id to password. */
  accounts: Map<string, string>
  entries: InhouseEntry[]
  employees: InhouseEmployeeEntry[]
  /** Answer every call with code F_E_003 and HTTP 403, as outside the office network. */
  offsite: boolean
  /** Leave `totalCnt` out of list answers. */
  omitTotal: boolean
  /** Creations succeed but report the mail failure (M_E_001 with status 500). */
  mailFails: boolean
  /** The IT manager assignment is refused. */
  managerFails: boolean
  /** The employee number that created requests and replies are written under. */
  requester: string
  /** Refuse every session token, as a service that keeps rejecting it. */
  rejectAll: boolean
  /** Ends every session given so far: their next call is answered 401. */
  expireSessions: () => void
  logins: () => LoggedRequest[]
  calls: (path: string) => LoggedRequest[]
  /** The body of each list call, with its page. */
  listCalls: () => { page: number; size: number; body: Record<string, unknown> }[]
  /** The parts of each creation, in the order sent. */
  creations: MultipartPart[][]
  replyPosts: MultipartPart[][]
}

const envelope = (response: ServerResponse, httpStatus: number, body: Record<string, unknown>) => {
  response.writeHead(httpStatus, { 'Content-Type': 'application/json' })
  response.end(JSON.stringify(body))
}
const ok = (response: ServerResponse, result: unknown = {}) => envelope(response, 200, { status: 200, code: 'S_000', message: '', result })

async function multipartParts(request: LoggedRequest): Promise<MultipartPart[]> {
  const form = await new Response(new Uint8Array(request.body), { headers: { 'content-type': String(request.headers['content-type'] ?? '') } }).formData()
  const parts: MultipartPart[] = []
  for (const [name, value] of form.entries()) {
    if (typeof value === 'string') parts.push({ name, value })
    else parts.push({ name, fileName: value.name, bytes: Buffer.from(await value.arrayBuffer()) })
  }
  return parts
}

const textField = (parts: MultipartPart[], name: string) => {
  const part = parts.find((candidate) => candidate.name === name && 'value' in candidate)
  return part && 'value' in part ? part.value : ''
}

function mainDto(entry: InhouseEntry) {
  return {
    id: { qorReqSeq: entry.seq },
    qorReqTitle: entry.title,
    qorReqDate: `${entry.reqDate}T09:00:00`,
    qorHDate: entry.hopeDate ? `${entry.hopeDate}T00:00:00` : null,
    qorReqPerSabun: entry.reqSabun,
    qorResPerSabun: entry.resSabun,
    qorReqFlag: entry.reqFlag,
    qorReqProcess: entry.process,
    qorFileFlag: entry.files?.length ? 'Y' : 'N',
    qorEmergencyFlag: entry.emergency ? 'Y' : 'N',
    qorDelFlag: entry.deleted ? 'Y' : 'N',
    qorNoticeFlag: entry.notice ? 'Y' : 'N',
  }
}

function replyDtos(entry: InhouseEntry) {
  return (entry.replies ?? []).map((reply) => ({
    id: { id: { qorReqSeq: entry.seq } },
    qorReplyPerSabun: reply.sabun,
    qorReplyCon: reply.content,
    qorRegDate: reply.regDate,
    qorDelFlag: reply.deleted ? 'Y' : 'N',
  }))
}

export async function startFakeInhouse(options: { ca?: TestCa } = {}): Promise<FakeInhouse> {
  const server = await startFakeServer(options.ca ? { hostname: REQUEST_HOST, ca: options.ca } : {})
  let sessions = new Set<string>()
  let issued = 0
  let nextSeq = 5000
  const fake: FakeInhouse = {
    server,
    redirects: { [`https://${REQUEST_HOST}`]: server.origin },
    accounts: new Map(),
    entries: [],
    employees: [],
    offsite: false,
    omitTotal: false,
    mailFails: false,
    managerFails: false,
    requester: '1001',
    rejectAll: false,
    expireSessions: () => {
      sessions = new Set()
    },
    logins: () => server.requests.filter((request) => request.path === '/login/check'),
    calls: (path) => server.requests.filter((request) => request.path === path),
    listCalls: () =>
      server.requests
        .filter((request) => request.path === '/request/list')
        .map((request) => {
          const query = new URL(request.url, 'http://fake').searchParams
          return { page: Number(query.get('page')), size: Number(query.get('size')), body: JSON.parse(request.body.toString('utf8')) }
        }),
    creations: [],
    replyPosts: [],
  }
  const find = (seq: unknown) => fake.entries.find((entry) => entry.seq === String(seq))
  const jsonBody = (request: LoggedRequest) => JSON.parse(request.body.toString('utf8') || '{}') as Record<string, unknown>

  const routes: Record<string, (request: LoggedRequest, response: ServerResponse) => Promise<void> | void> = {
    '/request/list': (request, response) => {
      const query = new URL(request.url, 'http://fake').searchParams
      const page = Number(query.get('page'))
      const size = Number(query.get('size'))
      const body = jsonBody(request)
      const wanted = body.qorReqProcess === '4' ? ['4'] : ['1', '2', '3']
      const listed = fake.entries.filter((entry) => wanted.includes(entry.process))
      const slice = listed.slice(page * size, (page + 1) * size)
      ok(response, {
        RbmMainDTO: slice.map(mainDto),
        RbmReplyDTO: slice.flatMap(replyDtos),
        ...(fake.omitTotal ? {} : { totalCnt: listed.length }),
      })
    },
    '/employee/list': (_, response) =>
      ok(response, {
        EmployeeDTO: fake.employees.map((employee) => ({
          id: { sabun: employee.sabun },
          employeeNm: employee.name,
          deptCd: employee.deptCd ?? '',
          deptNm: employee.deptNm ?? '',
          positionNm: employee.positionNm ?? '',
          jikchkNm: employee.jikchkNm ?? '',
          absence: employee.absence ?? '',
          delFlag: employee.active === false ? 'Y' : 'N',
        })),
      }),
    '/request/detail': (request, response) => {
      const entry = find(jsonBody(request).qorReqSeq)
      if (!entry) return envelope(response, 200, { status: 404, code: 'E_404', message: '요청을 찾을 수 없습니다.' })
      ok(response, {
        RbmConDTO: [{ qorCon: entry.content ?? '' }],
        RbmConFileDTO: (entry.files ?? []).map((file) => ({ id: { dataSeq: file.dataSeq }, dataRealNm: file.name, dataSize: String(file.bytes.length) })),
        RbmReplyDTO: replyDtos(entry),
      })
    },
    '/request/downloadConFile': (request, response) => {
      const body = jsonBody(request)
      const file = find(body.qorReqSeq)?.files?.find((candidate) => candidate.dataSeq === String(body.dataSeq))
      if (!file) return envelope(response, 404, { status: 404, code: 'E_404', message: '파일이 없습니다.' })
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' })
      response.end(file.bytes)
    },
    '/request/set': async (request, response) => {
      const parts = await multipartParts(request)
      fake.creations.push(parts)
      const files = parts.flatMap((part, index) => ('bytes' in part ? [{ dataSeq: String(index), name: part.fileName, bytes: part.bytes }] : []))
      for (const receiver of textField(parts, 'qorReceivePerSabunList').split(',').filter(Boolean)) {
        fake.entries.push({
          seq: String(nextSeq++),
          title: textField(parts, 'qorReqTitle'),
          reqDate: new Date().toISOString().slice(0, 10),
          hopeDate: textField(parts, 'qorHDate'),
          reqSabun: fake.requester,
          resSabun: receiver,
          reqFlag: textField(parts, 'qorReqFlag') === '2' ? '2' : '1',
          process: '1',
          emergency: textField(parts, 'qorEmergencyFlag') === 'Y',
          content: textField(parts, 'qorCon'),
          files,
        })
      }
      if (fake.mailFails) return envelope(response, 200, { status: 500, code: 'M_E_001', message: '메일 발송 실패' })
      ok(response)
    },
    '/reply/set': async (request, response) => {
      const parts = await multipartParts(request)
      fake.replyPosts.push(parts)
      const entry = find(textField(parts, 'qorReqSeq'))
      if (entry) (entry.replies ??= []).push({ sabun: fake.requester, content: textField(parts, 'qorReplyCon'), regDate: new Date().toISOString() })
      ok(response)
    },
    '/request/move': (request, response) => {
      const entry = find(jsonBody(request).qorReqSeq)
      if (!entry) return envelope(response, 200, { status: 404, code: 'E_404', message: '요청을 찾을 수 없습니다.' })
      entry.process = String(Math.min(4, Number(entry.process) + (entry.process === '1' && entry.reqFlag === '1' ? 2 : 1))) as InhouseEntry['process']
      ok(response)
    },
    '/request/rnd/set': (request, response) => {
      if (fake.managerFails) return envelope(response, 500, { status: 500, code: 'E_500', message: '담당자 지정 실패' })
      const entry = find(jsonBody(request).qorReqSeq)
      if (entry && entry.process === '1') entry.process = '2'
      ok(response)
    },
  }

  server.on('POST', /.*/, async (request, response) => {
    if (fake.offsite) return envelope(response, 403, { status: 403, code: 'F_E_003', message: 'forbidden' })
    if (request.path === '/login/check') {
      const body = jsonBody(request)
      if (body.userCom !== 'LUMORA' || fake.accounts.get(String(body.userId)) !== body.userPass) {
        return envelope(response, 200, { status: 401, code: 'L_E_001', message: '아이디 또는 비밀번호가 올바르지 않습니다.' })
      }
      const token = `inhouse-session-${++issued}`
      sessions.add(token)
      return ok(response, { Authorization: token })
    }
    const route = routes[request.path]
    if (!route) return envelope(response, 404, { status: 404, message: `no fake route for ${request.path}` })
    const token = String(request.headers.authorization ?? '')
    if (fake.rejectAll || !sessions.has(token)) return envelope(response, 401, { status: 401, code: 'A_E_001', message: '' })
    await route(request, response)
  })
  return fake
}
