// Fake web pages under one public host name: the character sets Korean sites use and lie about,
// files that are no pages, pages with no text, a redirect and a page that never answers.
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer } from './fakeServer'
import type { TestCa } from './testCa'

export const PAGES_HOST = 'news.example.com'

// "배포 일정 안내" and "다음 주 화요일에 서버 배포가 있습니다." in EUC-KR.
const EUC_KR_TITLE = Buffer.from('b9e8c6f720c0cfc1a420bec8b3bb', 'hex')
const EUC_KR_SENTENCE = Buffer.from('b4d9c0bd20c1d620c8adbfe4c0cfbfa120bcadb9f620b9e8c6f7b0a120c0d6bdc0b4cfb4d92e', 'hex')

export const PAGE_TEXTS = {
  utf8Title: '서버 점검 공지',
  utf8Body: '이번 주 금요일 밤 10시에 서버 점검이 있습니다.',
  eucKrTitle: '배포 일정 안내',
  eucKrBody: '다음 주 화요일에 서버 배포가 있습니다.',
}

/** A page of about `chars` characters of Korean text, for the long-page cases. */
export function longPageHtml(chars: number): string {
  const sentence = '배포 절차는 빌드, 검증, 승인 순서로 진행한다. '
  return `<html><head><title>긴 문서</title></head><body><p>${sentence.repeat(Math.ceil(chars / sentence.length)).slice(0, chars)}</p></body></html>`
}

export interface FakePages {
  server: FakeServer
  url: (path: string) => string
  close: () => Promise<void>
}

function send(response: ServerResponse, contentType: string | null, body: string | Buffer): void {
  response.writeHead(200, contentType ? { 'Content-Type': contentType } : {})
  response.end(body)
}

/**
 * Serves the pages; over HTTPS as news.example.com when a CA is given, else plain HTTP on 127.0.0.1.
 * `redirectTo` is where /moved sends the reader.
 */
export async function startFakePages(options: { ca?: TestCa; redirectTo?: string } = {}): Promise<FakePages> {
  const server = await startFakeServer(options.ca ? { hostname: PAGES_HOST, ca: options.ca } : {})
  const { utf8Title, utf8Body } = PAGE_TEXTS
  server.on('GET', '/utf8', (_, response) =>
    send(
      response,
      'text/html; charset=utf-8',
      `<html><head><title> ${utf8Title} </title><style>body{color:red}</style></head><body><header>사이트 메뉴</header><nav>홈 | 뉴스</nav>` +
        `<main><h1>${utf8Title}</h1><p>${utf8Body}</p><img src="x" onerror="window.__pageScriptRan = true"></main>` +
        `<script>window.__pageScriptRan = true</script><aside>광고</aside><footer>저작권</footer></body></html>`,
    ),
  )
  // Served without a charset; only the meta tag names EUC-KR.
  server.on('GET', '/euckr', (_, response) =>
    send(
      response,
      'text/html',
      Buffer.concat([
        Buffer.from('<html><head><meta http-equiv="Content-Type" content="text/html; charset=euc-kr"><title>'),
        EUC_KR_TITLE,
        Buffer.from('</title></head><body><p>'),
        EUC_KR_SENTENCE,
        Buffer.from('</p></body></html>'),
      ]),
    ),
  )
  // Declares a character set no platform knows; the bytes are UTF-8.
  server.on('GET', '/false-charset', (_, response) =>
    send(response, 'text/html; charset=x-made-up', `<html><head><title>${utf8Title}</title></head><body><p>${utf8Body}</p></body></html>`),
  )
  server.on('GET', '/report.pdf', (_, response) => send(response, 'application/pdf', Buffer.from('%PDF-1.4\n%âãÏÓ\n')))
  server.on('GET', '/scripts', (_, response) =>
    send(response, 'text/html; charset=utf-8', '<html><body><script>var a = "본문 없음"</script><noscript>스크립트를 켜세요</noscript></body></html>'),
  )
  server.on('GET', '/long', (request, response) => {
    const chars = Number(new URL(request.url, 'http://fake').searchParams.get('chars') ?? '5000')
    send(response, 'text/html; charset=utf-8', longPageHtml(chars))
  })
  server.on('GET', '/missing', (_, response) => {
    response.writeHead(404, { 'Content-Type': 'text/html' })
    response.end('<html><body>없음</body></html>')
  })
  server.on('GET', '/moved', (_, response) => {
    response.writeHead(302, { Location: options.redirectTo ?? '/utf8' })
    response.end()
  })
  // Accepts and never answers, until the client goes away or the server closes.
  server.on('GET', '/slow', () => new Promise<void>(() => undefined))
  return { server, url: (path) => server.url(path), close: () => server.close() }
}
