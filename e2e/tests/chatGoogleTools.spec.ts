import { createTestCa, outboundEnv, startFakeGoogle, startFakeLlmServer, type FakeGoogle, type FakeLlmServer, type TestCa } from '../fakes'
import { connectChat } from '../support/chatProfile'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { openWorkspace } from '../support/workspace'

const DB = 'sqlite:lumora-note.db'
const PRIMARY = 'me@example.com'
const ROUTER = '너는 메모 앱 AI 채팅의 도구 선별기다.'
const SEEDED_TOKEN = 'access-seeded'

const pad = (n: number) => String(n).padStart(2, '0')
const iso = (at: Date) => `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`

interface Fakes {
  ca: TestCa
  google: FakeGoogle
  llm: FakeLlmServer
}

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa('Orvane Chat Google Test CA')
    const google = await startFakeGoogle({ ca })
    google.calendars = [{ id: PRIMARY, summary: 'Me', primary: true, backgroundColor: '#4285f4' }]
    google.events.set(PRIMARY, [])
    // A connection made earlier: its access token is the one the fake accepts.
    google.issuedAccessTokens.push(SEEDED_TOKEN)
    const llm = await startFakeLlmServer()
    await use({ ca, google, llm })
    await Promise.all([google.close(), llm.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [{ connectTo: fakes.google.connectTo.join(',') }]) })
  },
})

test('the chat books a meeting in Google Calendar only after the user approves its card, and home shows it', async ({ page, shell, fakes }) => {
  const { google, llm } = fakes
  await connectChat(shell, llm)
  const tokens = JSON.stringify({ accessToken: SEEDED_TOKEN, refreshToken: 'refresh-seeded', expiresAt: Date.now() + 3_600_000, email: PRIMARY })
  await shell.invoke('plugin:sql|execute', {
    db: DB,
    query: "INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES ('google_tokens', ?, datetime('now'))",
    values: [tokens],
  })
  const tomorrow = iso(new Date(Date.now() + 86_400_000))
  llm.script({ systemPrefix: ROUTER, lastMessage: { role: 'user', contains: '회의 잡아줘' } }, { content: '{"groups": ["calendar"]}' })
  llm.script({ stream: true, lastMessage: { role: 'user', contains: '회의 잡아줘' } }, {
    toolCalls: [{ id: 'call_event', name: 'manage_calendar_event', arguments: JSON.stringify({ action: 'create', title: '팀 회의', start: `${tomorrow}T15:00` }) }],
  })

  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()
  const panel = page.locator('.task-chat-panel')
  const input = panel.getByPlaceholder('메시지 입력...')
  await input.fill('내일 오후 3시 회의 잡아줘')
  await input.press('Enter')

  const card = panel.locator('.task-chat-confirm')
  await expect(card.locator('.task-chat-confirm-head')).toHaveText('일정을 추가할까요?')
  await expect(card.locator('.task-chat-confirm-row').first()).toContainText('15:00~16:00 팀 회의')
  await expect(card.locator('.task-chat-confirm-row').nth(1)).toContainText('기본 캘린더')
  // Nothing is written while the card waits.
  expect(google.events.get(PRIMARY)).toEqual([])
  const offered = (llm.chats[1].body.tools ?? []).map((tool: { function: { name: string } }) => tool.function.name)
  expect(offered).toEqual(['search_notes', 'ask_user_options', 'list_calendar_events', 'manage_calendar_event'])

  await card.getByRole('button', { name: '추가' }).click()
  await expect(card.locator('.task-chat-confirm-done')).toHaveText('승인함')
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText("기본 캘린더에 '")
  await expect(panel.locator('.task-chat-bubble.assistant').last()).toContainText("15:00~16:00 팀 회의' 일정을 추가했어요.")
  const zone = await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone)
  expect(google.events.get(PRIMARY)).toEqual([
    expect.objectContaining({ summary: '팀 회의', start: { dateTime: `${tomorrow}T15:00:00`, timeZone: zone }, end: { dateTime: `${tomorrow}T16:00:00`, timeZone: zone } }),
  ])

  // The home calendar hears of the change and reads the new event.
  await expect(page.locator('[data-home-widget="calendar"]').getByRole('button', { name: /^팀 회의, / })).toBeVisible({ timeout: 10_000 })
  expect(errors).toEqual([])
})
