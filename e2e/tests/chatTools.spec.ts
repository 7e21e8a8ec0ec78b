import type { Page } from '@playwright/test'
import { startFakeLlmServer, type FakeLlmServer } from '../../fakes/index'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { connectChat } from '../support/chatProfile'
import { openWorkspace, selectRows } from '../support/workspace'

const test = base.extend<{ llm: FakeLlmServer }>({
  llm: async ({}, use) => {
    const llm = await startFakeLlmServer()
    await use(llm)
    await llm.close()
  },
})

const ROUTER = '너는 메모 앱 AI 채팅의 도구 선별기다.'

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

test('notes saved "서버 폴더" and "서버에" land in the existing folder "서버", not in new ones', async ({ page, shell, llm }) => {
  await connectChat(shell, llm)
  llm.script({ systemPrefix: ROUTER }, { content: '{"groups": ["notes"]}' })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '폴더 만들어' } }, {
    toolCalls: [{ id: 'call_folder', name: 'create_folder', arguments: '{"name":"서버"}' }],
  })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '서버 폴더에' } }, {
    toolCalls: [{ id: 'call_a', name: 'create_note', arguments: '{"title":"배포 절차","content":"배포 절차 정리","folder":"서버 폴더"}' }],
  })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '서버에 적어' } }, {
    toolCalls: [{ id: 'call_b', name: 'create_note', arguments: '{"title":"점검 일정","content":"점검 일정 정리","folder":"서버에"}' }],
  })

  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()
  const answers = page.locator('.task-chat-panel .task-chat-bubble.assistant')
  await ask(page, '서버 폴더 만들어줘')
  await expect(answers.last()).toContainText("'서버' 폴더를 만들었어요.")
  await ask(page, '배포 절차를 서버 폴더에 저장해줘')
  await expect(answers.last()).toContainText("'서버' 폴더에 메모 '배포 절차'을(를) 저장했어요.")
  await ask(page, '점검 일정은 서버에 적어줘')
  await expect(answers.last()).toContainText("'서버' 폴더에 메모 '점검 일정'을(를) 저장했어요.")
  await expect(answers.last()).not.toContainText('새로 만들었어요')

  expect(await selectRows(shell, 'SELECT name FROM projects WHERE system = 0 ORDER BY id')).toEqual([{ name: '서버' }])
  expect(await selectRows(shell, 'SELECT i.title, p.name FROM project_items i JOIN projects p ON p.id = i.project_id ORDER BY i.id')).toEqual([
    { title: '배포 절차', name: '서버' },
    { title: '점검 일정', name: '서버' },
  ])
  expect(errors).toEqual([])
})

test('a new user asks for tomorrow’s todos, dark mode and the help on sync', async ({ page, shell, llm }) => {
  await connectChat(shell, llm)
  const tomorrow = new Date(Date.now() + 86_400_000).toISOString().slice(0, 10)
  await shell.invoke('plugin:sql|execute', {
    db: 'sqlite:lumora-note.db',
    query: "INSERT INTO projects (id, uid, name, sort_order) VALUES (60, 'f000000000000060', '업무', 0)",
    values: [],
  })
  await shell.invoke('plugin:sql|execute', {
    db: 'sqlite:lumora-note.db',
    query: "INSERT INTO project_items (id, uid, project_id, kind, title, content) VALUES (601, 'c000000000000601', 60, 'todo', '출시', ?)",
    values: [`- [ ] 리허설 <!--due:${tomorrow}-->\n- [ ] 회고`],
  })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '내일까지' } }, {
    toolCalls: [{ id: 'call_todos', name: 'list_app_todos', arguments: JSON.stringify({ dueUntil: tomorrow }) }],
  })
  llm.script({ stream: true, lastMessage: { role: 'tool', contains: '앱 할일(전체' } }, { content: '내일까지는 리허설이 남았어요.' })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '다크 모드' } }, {
    toolCalls: [{ id: 'call_theme', name: 'update_settings', arguments: '{"changes":[{"key":"app_theme","value":"dark"}]}' }],
  })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '동기화 설명' } }, {
    toolCalls: [{ id: 'call_manual', name: 'read_manual', arguments: '{"topic":"동기화"}' }],
  })
  llm.script({ stream: true, lastMessage: { role: 'tool', contains: '[앱 도움말 발췌]' } }, { content: '설정에서 동기화를 켤 수 있어요.' })

  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()
  const answer = page.locator('.task-chat-panel .task-chat-bubble.assistant').last()
  const lastToolMessage = () => llm.chats.at(-1)!.body.messages.at(-1)

  await ask(page, '내일까지 할 일 보여줘')
  await expect(answer).toContainText('내일까지는 리허설이 남았어요.')
  expect(lastToolMessage().content).toContain(`- [itemId=601] 업무 › 출시\n  - [ ] 리허설 (마감 ${tomorrow})\n이 목록이 곧 조회 결과다.`)

  await ask(page, '다크 모드로 바꿔줘')
  await expect(answer).toContainText('설정 1개를 변경했어요.')
  await expect(page.getByText('변경된 설정')).toBeVisible()
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark')
  expect(await selectRows(shell, "SELECT value FROM app_settings WHERE key = 'app_theme'")).toEqual([{ value: 'dark' }])

  await ask(page, '도움말에서 동기화 설명 찾아줘')
  await expect(answer).toContainText('설정에서 동기화를 켤 수 있어요.')
  expect(lastToolMessage().content).toMatch(/--- \d+장 [^\n]*동기화/)
  expect(errors).toEqual([])
})
