// A fake of the company intranet portal: the login check, the employee directory (which checks its
// access key) and the daily-report submission. HTTPS under the portal's two host names with a test
// CA (end-to-end), or plain HTTP on 127.0.0.1 with `redirects` for page tests. Answers can be
// written in EUC-KR, with or without saying so, as the portal's older pages do.
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import type { TestCa } from './testCa'

export const VAZ_WEB_HOST = 'vaz.lumora.example'
export const VAZ_SERVICE_HOST = 'vazapi.lumora.example'

export interface VazProfile {
  name: string
  sabun: string
  dept?: string
  email?: string
  phone?: string
}

export interface VazEmployee {
  sabun: string
  name: string
  dept?: string
  position?: string
}

/** How answers are written: UTF-8, EUC-KR naming its charset, or EUC-KR under a bare JSON type. */
export type VazEncoding = 'utf-8' | 'euc-kr' | 'euc-kr-undeclared'

export interface SavedReport {
  id: string
  content: string
  reportDate: string
  approvalLine: string
  docNo: string
}

export interface FakeVazPortal {
  server: FakeServer
  /** Page tests: the product origins mapped to this fake. */
  redirects: Record<string, string>
  /** Login id to password and profile. */
  accounts: Map<string, { password: string; profile: VazProfile }>
  employees: VazEmployee[]
  /** The directory's access key; the build's key unless a test sets one. */
  directoryKey: string
  encoding: VazEncoding
  /** "broken" answers every request with 502 and a non-JSON body, as a failing gateway does. */
  mode: 'normal' | 'broken'
  /** The next submission is refused with this code and message (then the fake goes back to normal). */
  refuseNext: { code: string; message: string } | null
  saved: SavedReport[]
  logins: () => LoggedRequest[]
  directoryRequests: () => LoggedRequest[]
  submissions: () => URLSearchParams[]
}

const LOGIN_PATH = '/login/loginCheck.jsp'
const SAVE_PATH = '/dailyReportSave.jsp'
const DIRECTORY_PATH = '/employeeList.jsp'
const SAVE_FIELDS = ['id', 'password', 'content', 'content_type', 'report_date', 'approval_line', 'force'] as const

let eucKrTable: Map<string, number[]> | null = null

/** Node writes no EUC-KR; its reverse table comes from the platform's decoder. */
function encodeEucKr(text: string): Buffer {
  if (!eucKrTable) {
    eucKrTable = new Map()
    const decoder = new TextDecoder('euc-kr', { fatal: true })
    for (let lead = 0x81; lead <= 0xfe; lead++) {
      for (let trail = 0x41; trail <= 0xfe; trail++) {
        try {
          const character = decoder.decode(Uint8Array.of(lead, trail))
          if (!eucKrTable.has(character)) eucKrTable.set(character, [lead, trail])
        } catch {
          // Not a character of the table.
        }
      }
    }
  }
  const bytes: number[] = []
  for (const character of text) {
    const code = character.codePointAt(0)!
    if (code < 0x80) bytes.push(code)
    else bytes.push(...(eucKrTable.get(character) ?? [0x3f]))
  }
  return Buffer.from(bytes)
}

export async function startFakeVazPortal(options: { ca?: TestCa } = {}): Promise<FakeVazPortal> {
  const server = await startFakeServer(options.ca ? { hostname: [VAZ_WEB_HOST, VAZ_SERVICE_HOST], ca: options.ca } : {})
  const origin = (host: string) => (options.ca ? `https://${host}` : server.origin)
  const fake: FakeVazPortal = {
    server,
    redirects: { [`https://${VAZ_WEB_HOST}`]: origin(VAZ_WEB_HOST), [`https://${VAZ_SERVICE_HOST}`]: origin(VAZ_SERVICE_HOST) },
    accounts: new Map(),
    employees: [],
    directoryKey: process.env.ORVANE_EMPLOYEE_DIRECTORY_KEY ?? '',
    encoding: 'utf-8',
    mode: 'normal',
    refuseNext: null,
    saved: [],
    logins: () => server.requests.filter((request) => request.path === LOGIN_PATH),
    directoryRequests: () => server.requests.filter((request) => request.path === DIRECTORY_PATH),
    submissions: () => server.requests.filter((request) => request.path === SAVE_PATH).map((request) => new URLSearchParams(request.body.toString('utf8'))),
  }

  const answer = (response: ServerResponse, body: Record<string, unknown>) => {
    const text = JSON.stringify(body)
    if (fake.encoding === 'utf-8') {
      response.writeHead(200, { 'Content-Type': 'application/json; charset=UTF-8' })
      response.end(text)
      return
    }
    response.writeHead(200, { 'Content-Type': fake.encoding === 'euc-kr' ? 'application/json; charset="EUC-KR"' : 'application/json' })
    response.end(encodeEucKr(text))
  }
  const broken = (response: ServerResponse) => {
    response.writeHead(502, { 'Content-Type': 'text/html' })
    response.end('<html>bad gateway</html>')
  }
  const account = (form: URLSearchParams) => {
    const entry = fake.accounts.get(form.get('id') ?? '')
    return entry && entry.password === form.get('password') ? entry : null
  }

  server.on('POST', LOGIN_PATH, (request, response) => {
    if (fake.mode === 'broken') return broken(response)
    const entry = account(new URLSearchParams(request.body.toString('utf8')))
    if (!entry) return answer(response, { success: false, message: '아이디 또는 비밀번호가 일치하지 않습니다.' })
    answer(response, { success: true, ...entry.profile })
  })

  server.on('GET', DIRECTORY_PATH, (request, response) => {
    if (fake.mode === 'broken') return broken(response)
    const key = new URL(request.url, 'http://fake').searchParams.get('key')
    if (key !== fake.directoryKey) return answer(response, { success: false, message: '접근 키가 올바르지 않습니다.' })
    answer(response, { success: true, data: fake.employees })
  })

  server.on('POST', SAVE_PATH, (request, response) => {
    if (fake.mode === 'broken') return broken(response)
    const form = new URLSearchParams(request.body.toString('utf8'))
    if (!account(form)) return answer(response, { success: false, code: 'UNAUTHORIZED', message: '인증 실패' })
    if (SAVE_FIELDS.some((field) => !form.get(field))) return answer(response, { success: false, code: 'MISSING_PARAM', message: '필수 값 누락' })
    if (!/^\d{4}-\d{2}-\d{2}$/.test(form.get('report_date')!) || !/^[^|;]+\|[123](;[^|;]+\|[123])*$/.test(form.get('approval_line')!)) {
      return answer(response, { success: false, code: 'INVALID_PARAM', message: '형식 오류' })
    }
    if (fake.refuseNext) {
      const refusal = fake.refuseNext
      fake.refuseNext = null
      return answer(response, { success: false, ...refusal })
    }
    const id = form.get('id')!
    const reportDate = form.get('report_date')!
    if (form.get('force') !== 'Y' && fake.saved.some((report) => report.id === id && report.reportDate === reportDate)) {
      return answer(response, { success: false, code: 'DUPLICATE', message: '이미 등록됨' })
    }
    const docNo = `일일-${reportDate.replace(/-/g, '')}-${String(fake.saved.length + 1).padStart(3, '0')}`
    fake.saved.push({ id, content: form.get('content')!, reportDate, approvalLine: form.get('approval_line')!, docNo })
    answer(response, { success: true, doc_no: docNo, doc_title: `일일업무보고 (${reportDate})` })
  })
  return fake
}
