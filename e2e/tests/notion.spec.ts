import { mkdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeNotion, type FakeNotion, type FakeNotionDatabase, type TestCa } from '../../fakes/index'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const MEETING = { id: '1f2e3d4c5b6a79880123456789abcdef', title: '주간 회의록', markdown: '# 주간 회의록\n\n<callout icon="📌">결정: 배포는 금요일</callout>\n\n- 다음 회의 준비' }
const PLAN = { id: 'abcdefabcdefabcdefabcdefabcdef12', title: '분기 계획', markdown: '## 목표\n\n매출 두 배' }
const rowUrl = (n: number) => `https://www.notion.so/${String(n).padStart(32, '7')}`
// A task database whose second view leaves its data source to a fetch of the view.
const TASKS: FakeNotionDatabase = {
  id: '9a8b7c6d5e4f30211203f4e5d6c7b8a9',
  title: '팀 업무',
  dataSource: {
    id: '11112222333344445555666677778888',
    name: '업무',
    schema: {
      제목: { name: '제목', type: 'title' },
      상태: { name: '상태', type: 'status', status: { options: [{ name: '진행 중', color: 'blue' }, { name: '완료', color: 'green' }] } },
      마감: { name: '마감', type: 'date' },
      확인: { name: '확인', type: 'checkbox' },
    },
  },
  views: [
    { id: 'aaaa1111bbbb2222cccc3333dddd4444', name: '전체 업무' },
    { id: 'eeee5555ffff6666aaaa7777bbbb8888', name: '진행 중', displayProperties: ['상태', '마감'], where: { property: '상태', equals: '진행 중' }, dataSourceApart: true },
  ],
  rows: [
    { 제목: '배포 준비 | 1차', 상태: '진행 중', 마감: '2026-03-06', 확인: '__NO__', url: rowUrl(1) },
    { 제목: '회의록 정리', 상태: '완료', 마감: '', 확인: '__YES__', url: rowUrl(2) },
    { 제목: '테스트 작성', 상태: '진행 중', 마감: '', 확인: '__NO__', url: rowUrl(3) },
  ],
}

interface Fakes {
  ca: TestCa
  notion: FakeNotion
  openerLog: string
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use, testInfo) => {
    const ca = createTestCa('Orvane Notion Test CA')
    const notion = await startFakeNotion({ ca })
    notion.pages = [MEETING, PLAN]
    notion.databases = [TASKS]
    // Event streams with CRLF framing in small writes, a keep-alive and a notification first.
    notion.style = { format: 'sse', framing: 'crlf', chunkBytes: 9, noiseFirst: true }
    mkdirSync(testInfo.outputDir, { recursive: true })
    await use({ ca, notion, openerLog: path.join(testInfo.outputDir, 'opened.txt') })
    await notion.close()
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: { ...outboundEnv(fakes.ca, [{ connectTo: fakes.notion.connectTo.join(',') }]), ORVANE_OPENER_LOG: fakes.openerLog } })
  },
})

const panel = (page: Page) => page.locator('.task-notion-panel')
const searchField = (page: Page) => panel(page).getByPlaceholder('노션 페이지 검색 또는 notion.so 주소 붙여넣기')

/// Opens the panel, connects and plays the browser: the authorisation page redirects to the loopback.
async function connect(page: Page, fakes: Fakes): Promise<void> {
  await page.locator('.task-header-notion').click()
  await panel(page).getByRole('button', { name: '노션 연결' }).click()
  await expect(panel(page).getByText('브라우저에서 노션 로그인과 접근 허용을 마치면 자동으로 돌아옵니다.')).toBeVisible()
  const opened = () => {
    try {
      return readFileSync(fakes.openerLog, 'utf8').split('\n')[0]
    } catch {
      return ''
    }
  }
  await expect.poll(opened, { timeout: 10_000 }).toContain('https://mcp.notion.com/authorize?')
  const loopback = await fakes.notion.visitAuthorize(opened())
  expect(loopback).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/callback\?/)
  expect((await fetch(loopback)).status).toBe(200)
  await expect(panel(page).locator('.task-notion-title')).toHaveText('노션 · 오르베인 팀')
}

test('connect Notion, paste a page address, read it, import it and find the memo in "Notion 메모"', async ({ page, shell, fakes }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await connect(page, fakes)

  await searchField(page).fill('회의')
  await expect(panel(page).getByText('검색 결과 1건')).toBeVisible()
  await expect(panel(page).locator('.task-notion-row')).toHaveText([MEETING.title])
  await searchField(page).fill(`https://www.notion.so/team/Weekly-${MEETING.id}`)
  await expect(panel(page).locator('.task-notion-title')).toHaveText(MEETING.title)
  await expect(panel(page).locator('.task-notion-content blockquote')).toHaveText('📌 결정: 배포는 금요일')

  await panel(page).getByRole('button', { name: '메모로 가져오기' }).click()
  await expect(panel(page).getByText(`'Notion 메모' 폴더에 '${MEETING.title}' 메모를 저장했습니다.`)).toBeVisible()
  await panel(page).getByRole('button', { name: '닫기' }).click()
  await page.locator('.task-project-row', { hasText: 'Notion 메모' }).click()
  await expect(page.locator('.board-card .board-card-title', { hasText: MEETING.title })).toBeVisible()

  // Back in the panel the page is among the recently viewed ones.
  await page.locator('.task-header-notion').click()
  await expect(panel(page).locator('.task-notion-title')).toHaveText(MEETING.title)
  await page.keyboard.press('Escape')
  await expect(panel(page).getByText('최근 본 페이지')).toBeVisible()
  await expect(panel(page).locator('.task-notion-row')).toHaveText([MEETING.title])

  const mcp = fakes.notion.requests.filter((request) => request.path === '/mcp')
  expect(mcp.length).toBeGreaterThan(3)
  expect(mcp.map((request) => request.headers.origin)).toEqual(mcp.map(() => undefined))
  expect(errors).toEqual([])
})

test('refusals of the MCP endpoint: a stale token and a lost session are retried, the others told', async ({ page, shell, fakes }) => {
  await openWorkspace(page, shell.url)
  await connect(page, fakes)
  const { notion } = fakes

  notion.expireAccessToken()
  notion.forgetSessions()
  await searchField(page).fill('분기')
  await expect(panel(page).locator('.task-notion-row')).toHaveText([PLAN.title])

  const cases: [number, string, string][] = [
    [429, '{}', '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.'],
    [403, '{"error":"Invalid Origin header"}', '노션이 요청을 거부했습니다 (403: Invalid Origin header). 권한 문제가 아니라 앱 요청 헤더 문제입니다 — 앱을 최신 빌드로 다시 실행하세요.'],
    [403, '<html><h1>Forbidden</h1></html>', '노션 페이지 또는 뷰에 접근하지 못했습니다. 연결한 워크스페이스와 해당 링크의 열람 권한을 확인해 주세요.\nForbidden'],
  ]
  for (const [index, [status, body, message]] of cases.entries()) {
    notion.failNext({ method: 'tools/call', status, body })
    await searchField(page).fill(`계획 ${index}`)
    await expect(panel(page).locator('.task-notion-error')).toHaveText(message)
    await expect(panel(page).getByText('검색 결과 0건')).toBeVisible()
  }

  // A 401 and then a 404 each get one more try; the user sees only the result.
  notion.failNext({ method: 'tools/call', status: 401, body: '{"error":"invalid_token"}' })
  notion.failNext({ method: 'tools/call', status: 404, body: '{}' })
  await searchField(page).fill('분기 계')
  await expect(panel(page).locator('.task-notion-row')).toHaveText([PLAN.title])
  await expect(panel(page).locator('.task-notion-error')).toHaveCount(0)
})

test('open a task database, switch between its two views and import the table shown as a memo', async ({ page, shell, fakes }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await connect(page, fakes)

  await searchField(page).fill('업무')
  await panel(page).locator('.task-notion-row', { hasText: TASKS.title }).click()
  await expect(panel(page).locator('.task-notion-title')).toHaveText(TASKS.title)
  const tabs = panel(page).getByRole('tablist', { name: '노션 뷰' }).getByRole('tab')
  await expect(tabs).toHaveText(['전체 업무', '진행 중'])
  const rows = panel(page).locator('.task-notion-table tbody tr')
  await expect(rows).toHaveCount(3)
  await expect(panel(page).locator('.task-notion-table thead th')).toHaveText(['제목', '상태', '마감', '확인'])
  await expect(panel(page).getByText('업무 · 3행')).toBeVisible()

  await tabs.filter({ hasText: '진행 중' }).click()
  await expect(tabs.filter({ hasText: '진행 중' })).toHaveAttribute('aria-selected', 'true')
  await expect(panel(page).locator('.task-notion-table thead th')).toHaveText(['제목', '상태', '마감'])
  await expect(rows).toHaveText([/배포 준비 \| 1차/, /테스트 작성/])
  await expect(panel(page).getByText('업무 · 2행')).toBeVisible()

  await panel(page).getByRole('button', { name: '메모로 가져오기' }).click()
  await expect(panel(page).getByText(`'Notion 메모' 폴더에 '${TASKS.title}' 메모를 저장했습니다.`)).toBeVisible()
  await panel(page).getByRole('button', { name: '닫기' }).click()
  await page.locator('.task-project-row', { hasText: 'Notion 메모' }).click()
  const card = page.locator('.board-card', { hasText: TASKS.title })
  await expect(card.locator('.board-card-content table tbody tr')).toHaveCount(2)
  await expect(card.locator('.board-card-content table')).toContainText('배포 준비 | 1차')

  const queried = fakes.notion.toolCalls().filter((call) => call.name === 'notion-query-data-sources')
  expect(queried.map((call) => (call.args.data as { view_url: string }).view_url)).toEqual([
    `https://www.notion.so/${TASKS.id}?v=${TASKS.views[0].id}`,
    `https://www.notion.so/${TASKS.id}?v=${TASKS.views[1].id}`,
  ])
  // The second view's data source came with one fetch of the view.
  expect(fakes.notion.toolCalls().filter((call) => String(call.args.id).startsWith('view://'))).toHaveLength(1)
  expect(errors).toEqual([])
})
