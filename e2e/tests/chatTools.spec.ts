import type { Page } from '@playwright/test'
import { startFakeLlmServer, type FakeLlmServer } from '../fakes'
import { collectPageErrors, expect, test as base, type RunningShell } from '../support/shell'
import { openWorkspace, selectRows } from '../support/workspace'

const test = base.extend<{ llm: FakeLlmServer }>({
  llm: async ({}, use) => {
    const llm = await startFakeLlmServer()
    await use(llm)
    await llm.close()
  },
})

const DB = 'sqlite:lumora-note.db'
const ROUTER = '너는 메모 앱 AI 채팅의 도구 선별기다.'

// Points the chat profile at the fake server before the page first reads the settings.
async function connectChat(shell: RunningShell, llm: FakeLlmServer): Promise<void> {
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of [['ai_chat_api_url', llm.address], ['ai_chat_model', 'fake/small']]) {
    const { status } = await shell.invoke('plugin:sql|execute', {
      db: DB,
      query: "INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))",
      values: [key, value],
    })
    expect(status).toBe(200)
  }
}

const offered = (chat: FakeLlmServer['chats'][number]) => (chat.body.tools ?? []).map((tool: { function: { name: string } }) => tool.function.name)

async function ask(page: Page, text: string): Promise<void> {
  const input = page.locator('.task-chat-panel').getByPlaceholder('메시지 입력...')
  await input.fill(text)
  await input.press('Enter')
}

test('a new user has the chat add a todo and open the todo panel, each turn offered the tools the router picked', async ({ page, shell, llm }) => {
  await connectChat(shell, llm)
  llm.script({ systemPrefix: ROUTER, lastMessage: { role: 'user', contains: '할일로 추가' } }, { content: '{"groups": ["notes"]}' })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '할일로 추가' } }, {
    toolCalls: [{ id: 'call_note', name: 'create_note', arguments: '{"title":"보고서 제출","content":"- [ ] 보고서 제출","kind":"todo"}' }],
  })
  llm.script({ systemPrefix: ROUTER, lastMessage: { role: 'user', contains: '할일 패널' } }, { content: '```json\n{"groups": ["App "]}\n```' })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '할일 패널' } }, {
    toolCalls: [{ id: 'call_open', name: 'open_app_screen', arguments: '{"screen":"todos"}' }],
  })

  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()
  const panel = page.locator('.task-chat-panel')

  await ask(page, '보고서 제출 할일로 추가해줘')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText("'AI 메모' 폴더에 할일 '보고서 제출'을(를) 저장했어요. 폴더가 없어서 새로 만들었어요.")
  await expect(panel.getByText('생성된 항목')).toBeVisible()
  const [router, step] = llm.chats
  expect(router.body.stream).toBeFalsy()
  expect(router.body.max_tokens).toBe(120)
  expect(router.body.messages[1].content).toBe('이번 요청: 보고서 제출 할일로 추가해줘')
  expect(offered(step)).toEqual(['search_notes', 'create_note', 'create_folder', 'ask_user_options'])
  expect(step.body.messages[0].content).toContain('이 앱의 전체 도구: search_notes, list_app_todos, list_holidays, fetch_url, create_note')
  // A terminal result ends the turn: no model request after the tool.
  expect(llm.chats).toHaveLength(2)
  expect(await selectRows(shell, "SELECT i.kind, i.title, p.name FROM project_items i JOIN projects p ON p.id = i.project_id WHERE p.name = 'AI 메모'")).toEqual([
    { kind: 'todo', title: '보고서 제출', name: 'AI 메모' },
  ])
  // The workspace hears of the new folder at once.
  await expect(page.locator('.task-sidebar').getByText('AI 메모')).toBeVisible()

  await ask(page, '할일 패널 열어줘')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toHaveText('할일 화면을 열었어요.')
  await expect(page.locator('.task-todo-panel')).toHaveClass(/open/)
  const routed = llm.chats[2]
  expect(routed.body.messages[1].content).toBe(
    ['사용자: 보고서 제출 할일로 추가해줘', "어시스턴트: 'AI 메모' 폴더에 할일 '보고서 제출'을(를) 저장했어요. 폴더가 없어서 새로 만들었어요.", '이번 요청: 할일 패널 열어줘'].join('\n'),
  )
  expect(offered(llm.chats[3])).toEqual(['search_notes', 'ask_user_options', 'open_app_screen'])
  expect(errors).toEqual([])
})
