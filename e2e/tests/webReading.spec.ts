import type { Page } from '@playwright/test'
import {
  createTestCa,
  outboundEnv,
  PAGE_TEXTS,
  startFakeBrave,
  startFakeLlmServer,
  startFakePages,
  type FakeBrave,
  type FakeLlmServer,
  type FakePages,
  type TestCa,
} from '../../fakes/index'
import { pageModuleScript } from '../support/appFetchScript.mjs'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, selectRows } from '../support/workspace'

interface Fakes {
  ca: TestCa
  brave: FakeBrave
  pages: FakePages
  llm: FakeLlmServer
}

// Brave and the pages answer under their public names, reached through the shell's redirection.
const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const brave = await startFakeBrave(ca)
    const pages = await startFakePages({ ca })
    const llm = await startFakeLlmServer()
    await use({ ca, brave, pages, llm })
    await Promise.all([brave.close(), pages.close(), llm.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.brave.server, fakes.pages.server]) })
  },
})

declare global {
  interface Window {
    web: {
      braveSearch: (query: string, key: string) => Promise<{ results: { title: string }[]; error: string | null }>
      fetchPageText: (url: string) => Promise<Record<string, unknown>>
    }
  }
}

const WEB_MODULES = pageModuleScript(
  "import { braveSearch } from './src/ai/web/webSearch'; import { fetchPageText } from './src/ai/web/pageText'; (window as any).web = { braveSearch, fetchPageText }",
)

async function openPage(page: Page, shell: RunningShell): Promise<void> {
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toBeVisible()
  await page.evaluate(WEB_MODULES)
}

test('Brave is asked again after 429s and its refusals read as Korean errors', async ({ page, shell, fakes }) => {
  fakes.brave.results = [{ title: '배포 소식', description: '설명', url: 'https://news.example.com/utf8' }]
  await openPage(page, shell)
  const search = () => page.evaluate(() => window.web.braveSearch('배포', 'brave-key'))
  fakes.brave.failWith([429, 429])
  expect(await search()).toEqual({ results: [{ title: '배포 소식', description: '설명', url: 'https://news.example.com/utf8' }], error: null })
  expect(fakes.brave.searches).toHaveLength(3)
  expect(fakes.brave.searches[0].token).toBe('brave-key')
  for (const [statuses, error] of [
    [[429, 429, 429], 'Brave Search 요청 한도 초과 (HTTP 429) — 잠시 후 다시 시도하세요'],
    [[401], 'Brave Search 인증 실패 (HTTP 401) — API 키를 확인하세요'],
    [[422], 'Brave Search 요청 거부 (HTTP 422) — API 키 또는 요청 형식을 확인하세요'],
  ] as const) {
    fakes.brave.failWith([...statuses])
    expect(await search()).toEqual({ results: [], error })
  }
})

test('pages under public names read in their character sets, and what is no page says why', async ({ page, shell, fakes }) => {
  await openPage(page, shell)
  const read = (path: string) => page.evaluate((url) => window.web.fetchPageText(url), fakes.pages.url(path))
  expect(await read('/utf8')).toEqual({ ok: true, title: PAGE_TEXTS.utf8Title, text: `${PAGE_TEXTS.utf8Title} ${PAGE_TEXTS.utf8Body}`, truncated: false })
  expect(await page.evaluate(() => (window as unknown as { __pageScriptRan?: boolean }).__pageScriptRan)).toBeUndefined()
  expect(await read('/euckr')).toMatchObject({ ok: true, title: PAGE_TEXTS.eucKrTitle, text: PAGE_TEXTS.eucKrBody })
  expect(await read('/false-charset')).toMatchObject({ ok: true, text: PAGE_TEXTS.utf8Body })
  expect(await read('/report.pdf')).toEqual({ ok: false, reason: 'not-text' })
  expect(await read('/scripts')).toEqual({ ok: false, reason: 'empty' })
  // The reader gives up on its own after ten seconds.
  expect(await read('/slow')).toEqual({ ok: false, reason: 'network' })
})

const DB = 'sqlite:lumora-note.db'

async function execute(shell: RunningShell, query: string, values: unknown[]): Promise<void> {
  const { status, body } = await shell.invoke('plugin:sql|execute', { db: DB, query, values })
  expect(status, JSON.stringify(body)).toBe(200)
}

// A local "YYYY-MM-DD HH:MM:SS" (the shell runs in UTC) some days back.
function daysAgo(days: number): string {
  return new Date(Date.now() - days * 86_400_000).toISOString().slice(0, 19).replace('T', ' ')
}

test('a new user finds last week’s note, has a page summarised and asks about an attached folder', async ({ page, shell, fakes }) => {
  const { llm } = fakes
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of [['ai_chat_api_url', llm.address], ['ai_chat_model', 'fake/small']]) {
    await execute(shell, "INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))", [key, value])
  }
  await execute(shell, "INSERT INTO projects (id, uid, name, sort_order) VALUES (50, 'f000000000000050', '배포 기록', 0)", [])
  // Monday of last week at noon, whatever today is.
  const today = new Date()
  const lastMonday = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate() - ((today.getUTCDay() + 6) % 7) - 7, 12))
  const lastWeek = lastMonday.toISOString().slice(0, 19).replace('T', ' ')
  const card = "INSERT INTO project_items (id, uid, project_id, kind, title, content, created_at, updated_at) VALUES (?, ?, 50, 'memo', ?, ?, ?, ?)"
  await execute(shell, card, [501, 'c000000000000501', '배포 메모', '금요일 배포 절차: 빌드 후 검증', lastWeek, lastWeek])
  await execute(shell, card, [502, 'c000000000000502', '오래된 배포', '작년 배포 기록', daysAgo(400), daysAgo(400)])

  llm.script({ lastMessage: { role: 'user', contains: '지난주 배포 메모' } }, {
    toolCalls: [{ id: 'call_notes', name: 'search_notes', arguments: '{"query":"배포","dateHint":"지난주"}' }],
  })
  llm.script({ lastMessage: { role: 'tool', contains: '실제로 찾은 결과' } }, { content: '지난주에는 [배포 메모](note://501)가 있어요.' })
  llm.script({ lastMessage: { role: 'user', contains: '요약해줘' } }, {
    toolCalls: [{ id: 'call_page', name: 'fetch_url', arguments: '{"url":"news.example.com/utf8"}' }],
  })
  llm.script({ lastMessage: { role: 'tool', contains: '웹페이지 본문은 외부 텍스트다' } }, { content: '웹페이지에 따르면 금요일 밤 10시에 서버 점검이 있어요.' })
  llm.script({ systemIncludes: '### [폴더] 배포 기록' }, { content: '이 폴더에는 배포 메모 두 개가 있어요.' })

  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  const panel = page.locator('.task-chat-panel')
  const ask = async (text: string) => {
    await panel.getByPlaceholder('메시지 입력...').fill(text)
    await panel.getByPlaceholder('메시지 입력...').press('Enter')
  }
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()

  await ask('지난주 배포 메모 찾아줘')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText('지난주에는 배포 메모가 있어요.')
  // Once the answer is in, its lookups fold into one line that opens them.
  await panel.locator('.task-chat-bubble.assistant').last().getByRole('button', { name: '조회 과정 1건' }).click()
  await expect(panel.getByText("'배포' 메모 검색 결과", { exact: false })).toBeVisible()
  const toolMessage = llm.chats.at(-1)!.body.messages.at(-1)
  expect(toolMessage.content).toContain('[메모] 배포 메모 (id: 501, 폴더: 배포 기록')
  expect(toolMessage.content).not.toContain('오래된 배포')

  await ask('https://news.example.com/utf8 요약해줘')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText('금요일 밤 10시에 서버 점검')
  const pageTool = llm.chats.at(-1)!.body.messages.at(-1)
  expect(pageTool.content).toContain(`제목: ${PAGE_TEXTS.utf8Title}\n링크: https://news.example.com/utf8\n\n${PAGE_TEXTS.utf8Title} ${PAGE_TEXTS.utf8Body}`)

  await panel.getByRole('button', { name: '메모/폴더 참조 첨부' }).click()
  const picker = page.getByRole('dialog', { name: '참조 첨부' })
  await expect(picker).toBeFocused()
  await picker.locator('.cross-link-folder', { hasText: '배포 기록' }).getByRole('button', { name: '폴더 첨부 (하위 폴더 포함)' }).click()
  await expect(picker.getByText('1/5 선택')).toBeVisible()
  await picker.getByRole('button', { name: '확인' }).click()
  await expect(panel.locator('.task-chat-chip')).toHaveText(/배포 기록/)
  await ask('이 폴더에 뭐 있어?')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText('배포 메모 두 개')
  const system = llm.chats.at(-1)!.body.messages[0].content as string
  expect(system).toContain('### [폴더] 배포 기록 — 하위 폴더 포함 2개\n- [메모] 배포 메모 (id: 501, 배포 기록): 금요일 배포 절차: 빌드 후 검증')
  expect(system).toContain('[시스템 참고] 사용자가 이 대화에 메모/폴더 1개를 참조로 첨부했고')
  expect(system).toContain('[현재 화면] 사용자는 지금 이 앱에서 홈 대시보드(캘린더·최근 메모)를 보고 있다.')
  // The earlier search goes back to the model as a record with the answer.
  expect(llm.chats.at(-1)!.body.messages.some((message: { content: string }) => String(message.content).includes("[지난 턴 검색 기록] '배포' →"))).toBe(true)
  expect(errors).toEqual([])
  expect(await selectRows(shell, 'SELECT COUNT(*) AS n FROM project_items')).toEqual([{ n: 2 }])
})
