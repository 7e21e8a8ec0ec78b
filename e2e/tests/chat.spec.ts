import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { startFakeLlmServer, type FakeLlmServer } from '../../fakes/index'
import { collectPageErrors, expect, freePort, startShell, test } from '../support/shell'
import { connectChat } from '../support/chatProfile'
import { openWorkspace } from '../support/workspace'

const panel = (page: Page) => page.locator('.task-chat-panel')
const input = (page: Page) => panel(page).getByPlaceholder('메시지 입력...')

async function ask(page: Page, text: string): Promise<void> {
  await input(page).fill(text)
  await input(page).press('Enter')
}

async function openChat(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'AI 채팅', exact: true }).click()
  await expect(panel(page)).toBeVisible()
}

test('a new user asks, sees a tool round answered, stops an answer, starts another conversation and finds both after a restart', async ({ page }) => {
  const home = mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'))
  const env = { ORVANE_PORT: String(await freePort()) }
  const llm = await startFakeLlmServer()
  let shell = await startShell({ env }, home)
  try {
    const errors = collectPageErrors(page)
    await connectChat(shell, llm)
    llm.script({ lastMessage: { role: 'user', contains: '회의 메모' } }, {
      content: '메모를 찾아볼게요.',
      toolCalls: [{ id: 'call_a', name: 'search_notes', arguments: '{"query":"회의"}' }],
    })
    llm.script({ lastMessage: { role: 'tool' } }, { content: '회의 메모는 **찾지 못했어요**.' })
    await openWorkspace(page, shell.url)
    await openChat(page)
    await expect(panel(page).getByText('무엇이든 물어보세요.')).toBeVisible()

    await ask(page, '회의 메모 찾아줘')
    await expect(panel(page).locator('.task-chat-bubble.assistant strong')).toHaveText('찾지 못했어요')
    await expect(panel(page).locator('.task-chat-narration')).toHaveText('메모를 찾아볼게요.')
    // The note search asks the model for its terms too; the agent's step after the tool is the one that carries its result.
    const second = llm.chats.find((chat) => chat.body.messages.at(-1)?.role === 'tool')!
    expect(second.body.messages.slice(-2)).toEqual([
      {
        role: 'assistant',
        content: '메모를 찾아볼게요.',
        tool_calls: [{ id: 'call_a', type: 'function', function: { name: 'search_notes', arguments: '{"query":"회의"}' } }],
      },
      { role: 'tool', tool_call_id: 'call_a', content: expect.stringMatching(/^사용자의 데이터에서 '회의'를 직접 포함한 항목을 찾지 못했다\. 절대 항목을 지어내지 마라\./) },
    ])
    await expect(input(page)).toBeFocused()
    // Checked before the stop below: the stopped stream's cancelled bridge reads answer with an error status.
    expect(errors).toEqual([])

    // An answer that streams its first words and then hangs is stopped.
    llm.script({ lastMessage: { role: 'user', contains: '길게' } }, { content: '아주 긴 답변이 이어집니다', chunkSize: 5 })
    llm.fault = 'stall'
    await ask(page, '길게 설명해줘')
    await expect(panel(page).getByText('아주 긴')).toBeVisible()
    await panel(page).getByRole('button', { name: '중단' }).click()
    await expect(panel(page).getByRole('button', { name: '전송' })).toBeVisible()
    await expect.poll(() => llm.openStreams).toBe(0)
    await expect(panel(page).locator('.task-chat-error')).toHaveCount(0)
    llm.fault = null

    await panel(page).getByRole('button', { name: '새 대화' }).click()
    await expect(panel(page).getByText('무엇이든 물어보세요.')).toBeVisible()
    await ask(page, '두 번째 대화')
    await expect(panel(page).locator('.task-chat-bubble.assistant')).toHaveText('ok')
    await expect(panel(page).locator('.task-chat-convo-title')).toHaveText(['두 번째 대화', '회의 메모 찾아줘'])

    await shell.stop()
    shell = await startShell({ env }, home)
    await openWorkspace(page, shell.url)
    await openChat(page)
    await expect(panel(page).locator('.task-chat-convo-title')).toHaveText(['두 번째 대화', '회의 메모 찾아줘'])
    await panel(page).locator('.task-chat-convo', { hasText: '회의 메모 찾아줘' }).click()
    await expect(panel(page).locator('.task-chat-bubble.assistant strong')).toHaveText('찾지 못했어요')
    await expect(panel(page).locator('.task-chat-bubble.assistant', { hasText: '아주 긴' })).toBeVisible()
  } finally {
    await shell.stop()
    await llm.close()
    rmSync(home, { recursive: true, force: true })
  }
})
