import type { Locator, Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeLlmServer, type FakeLlmServer, type TestCa } from '../../fakes/index'
import { pageModuleScript } from '../support/appFetchScript.mjs'
import { expect, test as base, type RunningShell } from '../support/shell'

interface Fakes {
  ca: TestCa
  /** A self-hosted server on 127.0.0.1. */
  local: FakeLlmServer
  /** OpenRouter under its real host name, wanting its key. */
  openRouter: FakeLlmServer
}

const OPENROUTER_KEY = 'sk-or-v1-e2e-secret'

const test = base.extend<{ fakes: Fakes }>({
  fakes: async ({}, use) => {
    const ca = createTestCa()
    const local = await startFakeLlmServer()
    const openRouter = await startFakeLlmServer({ mode: 'openrouter', ca, apiKey: OPENROUTER_KEY })
    await use({ ca, local, openRouter })
    await Promise.all([local.close(), openRouter.close()])
    ca.dispose()
  },
  shellOptions: async ({ fakes }, use) => {
    await use({ env: outboundEnv(fakes.ca, [fakes.openRouter.server]) })
  },
})

declare global {
  interface Window {
    aiClient: typeof import('../../web/src/ai/llmClient')
  }
}

async function openAiSettings(page: Page, shell: RunningShell) {
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  await reopenAiSettings(page)
}

async function reopenAiSettings(page: Page) {
  await page.getByRole('button', { name: '설정', exact: true }).click()
  await expect(page.getByRole('heading', { name: '설정' })).toBeVisible()
}

const panel = (page: Page, heading: string): Locator => page.getByRole('region', { name: heading })
const UTILITY = '단순처리 모델 설정(요약/검색/수정)'
const CHAT = '에이전트 모델 설정 (복잡한 요청 처리)'

test('a new user connects the features to a local server, picks a model and finds it kept', async ({ page, shell, fakes }) => {
  await openAiSettings(page, shell)
  const utility = panel(page, UTILITY)
  await expect(utility.locator('.ai-settings-current')).toHaveText('미설정시 에이전트로 설정된 AI 모델을 사용합니다')
  await utility.getByLabel('서버 URL').fill(fakes.local.address)
  await utility.getByRole('button', { name: '접속' }).click()
  await utility.getByLabel('모델').selectOption({ label: 'Fake: Reasoner' })
  await utility.getByLabel('추론 정도').selectOption({ label: '낮음' })
  await utility.getByRole('button', { name: '저장' }).click()
  await expect(utility.getByText('저장됨')).toBeVisible()

  await page.getByRole('button', { name: '닫기' }).click()
  await reopenAiSettings(page)
  await expect(utility.locator('.ai-settings-current')).toHaveText(`${fakes.local.address} · fake/reasoner · 추론 낮음`)
  await expect(utility.getByLabel('서버 URL')).toHaveValue(fakes.local.address)
  // The chat falls back to the features' connection.
  await expect(panel(page, CHAT).locator('.ai-settings-current')).toHaveText('미설정시 요약/검색/수정에 설정된 AI 모델을 사용합니다')
  expect(fakes.local.server.requests.map((request) => `${request.method} ${request.path}`)).toEqual(['GET /v1/models'])
})

test('a key saved for one server is not sent to another typed in unless the user agrees', async ({ page, shell, fakes }) => {
  const other = await startFakeLlmServer()
  try {
    await openAiSettings(page, shell)
    const utility = panel(page, UTILITY)
    await utility.getByLabel('서버 URL').fill(fakes.local.address)
    await utility.getByLabel('API Key (선택)').fill('sk-for-local')
    await utility.getByRole('button', { name: '접속' }).click()
    await expect(utility.getByLabel('모델')).toHaveValue('fake/small')
    await utility.getByRole('button', { name: '저장' }).click()
    await expect(utility.getByText('저장됨')).toBeVisible()
    await expect(utility.getByText('저장된 키로 접속합니다')).toBeVisible()

    await utility.getByLabel('서버 URL').fill(other.address)
    await expect(utility.getByText('저장된 키로 접속합니다')).toHaveCount(0)
    const asked: string[] = []
    page.on('dialog', (dialog) => {
      asked.push(dialog.message())
      void (asked.length === 1 ? dialog.dismiss() : dialog.accept())
    })
    await utility.getByRole('button', { name: '접속' }).click()
    await expect.poll(() => other.server.requests.length, { message: 'the model list asked of the other server' }).toBe(1)
    await utility.getByRole('button', { name: '접속' }).click()
    await expect.poll(() => other.server.requests.length, { message: 'the second model list asked of the other server' }).toBe(2)
    expect(other.server.requests.map((request) => request.headers.authorization ?? 'none')).toEqual(['none', 'Bearer sk-for-local'])
    expect(asked).toEqual(Array(2).fill(`저장된 API 키는 ${fakes.local.server.origin} 에 쓰던 키입니다. ${other.server.origin} 에도 보낼까요? 취소하면 이 서버에는 키를 쓰지 않습니다.`))
    expect(fakes.local.server.requests.map((request) => request.headers.authorization)).toEqual(['Bearer sk-for-local'])
  } finally {
    await other.close()
  }
})

test('the chat connects to OpenRouter by its key, chooses by vendor and keeps the key secret', async ({ page, shell, fakes }) => {
  fakes.openRouter.userModels = [
    { id: 'acme/fast', name: 'Acme: Fast' },
    { id: 'zen/deep', name: 'Zen: Deep', reasoning: { supported_efforts: ['high', 'medium'] } },
  ]
  await openAiSettings(page, shell)
  const chat = panel(page, CHAT)
  await chat.getByLabel('서버 URL').fill('https://openrouter.ai')
  await chat.getByLabel('API Key (선택)').fill('sk-wrong')
  await chat.getByRole('button', { name: '접속' }).click()
  await expect(chat.locator('.task-settings-error')).toHaveText('API 키가 올바르지 않습니다')

  await chat.getByLabel('API Key (선택)').fill(OPENROUTER_KEY)
  await chat.getByRole('button', { name: '접속' }).click()
  await expect(chat.getByLabel('회사')).toHaveValue('acme')
  await chat.getByLabel('회사').selectOption({ label: 'Zen' })
  await expect(chat.getByLabel('모델')).toHaveValue('zen/deep')
  await chat.getByLabel('추론 정도').selectOption({ label: '높음' })
  await chat.getByRole('button', { name: '저장' }).click()
  await expect(chat.getByText('저장됨')).toBeVisible()
  await expect(chat.getByLabel('API Key (선택)')).toHaveAttribute('placeholder', 'sk-or***')
  await expect(page.locator('body')).not.toContainText(OPENROUTER_KEY)
  expect(fakes.openRouter.server.requests.map((request) => request.path)).toEqual([
    '/api/v1/key',
    '/api/v1/key',
    '/api/v1/models/user',
  ])

  // The saved connection serves the agent: its effort goes with the step, through the shell.
  await page.evaluate(pageModuleScript("import * as aiClient from './src/ai/llmClient'; (window as any).aiClient = aiClient"))
  fakes.openRouter.script({ stream: true }, { think: '계획', content: '안녕하세요', chunkSize: 2 })
  const answer = await page.evaluate(async () => {
    const chunks: string[] = []
    await window.aiClient.streamChat([{ role: 'user', content: '안녕' }], { profile: 'chat', onChunk: (text) => chunks.push(text) })
    return chunks.join('')
  })
  expect(answer).toBe('안녕하세요')
  const [step] = fakes.openRouter.chats
  expect([step.headers.authorization, step.body.model, step.body.reasoning]).toEqual([`Bearer ${OPENROUTER_KEY}`, 'zen/deep', { effort: 'high' }])
})

test('a streamed answer through the shell stops when aborted mid-stream', async ({ page, shell, fakes }) => {
  await openAiSettings(page, shell)
  const utility = panel(page, UTILITY)
  await utility.getByLabel('서버 URL').fill(fakes.local.address)
  await utility.getByRole('button', { name: '접속' }).click()
  await expect(utility.getByLabel('모델')).toHaveValue('fake/small')
  await utility.getByRole('button', { name: '저장' }).click()
  await expect(utility.getByText('저장됨')).toBeVisible()

  await page.evaluate(pageModuleScript("import * as aiClient from './src/ai/llmClient'; (window as any).aiClient = aiClient"))
  fakes.local.fault = 'stall'
  fakes.local.script({ stream: true }, { content: '첫 조각', chunkSize: 100 })
  const outcome = await page.evaluate(async () => {
    const controller = new AbortController()
    const chunks: string[] = []
    try {
      await window.aiClient.streamChat([{ role: 'user', content: '길게' }], {
        signal: controller.signal,
        onChunk: (text) => {
          chunks.push(text)
          controller.abort()
        },
      })
      return { chunks, failure: null }
    } catch (error) {
      return { chunks, failure: (error as Error).name }
    }
  })
  expect(outcome).toEqual({ chunks: ['첫 조각'], failure: 'AbortError' })
  // The shell dropped the connection, so the server saw its client go.
  await expect.poll(() => fakes.local.openStreams, { message: 'the stalled stream to be closed' }).toBe(0)
})
