// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { makeJwt, MAKER_HOST, startFakeMakerServer, type FakeMakerServer } from '@fakes/fakeCompany'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { getAppSettings, updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { installFakeHttp } from '../host/testing/fakeHttp'
import { AiSettingsSection } from './AiSettingsSection'

// The built-in AI exists on the phone builds only.
vi.mock('../data/runtime', async (original) => ({ ...(await original<typeof import('../data/runtime')>()), IS_SHELL: true, IS_MOBILE: true }))
vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let errors: unknown[]
let loginOpened: number

beforeEach(() => {
  errors = []
  loginOpened = 0
})
afterEach(cleanup)

async function open(loginUser: string | null = null) {
  render(<AiSettingsSection loginUser={loginUser} onOpenLumoraLogin={() => loginOpened++} onError={(error) => errors.push(error)} />)
  await screen.findByLabelText('OpenAI API Key')
}

const keyInput = (label: string) => screen.getByLabelText<HTMLInputElement>(label)
const typeKey = (label: string, text: string) => fireEvent.change(keyInput(label), { target: { value: text } })
// The search group's buttons come before those of the profile panels below it.
const button = (name: string) => screen.getAllByRole<HTMLButtonElement>('button', { name })[0]
const placeholders = () => [keyInput('Brave Search API Key').placeholder, keyInput('OpenAI API Key').placeholder]
const builtinNote = () => document.querySelector('.task-settings-group-head + .task-settings-note')?.textContent
const checkedSensitivity = () => document.querySelector<HTMLInputElement>('input[name=search-keyword-sensitivity]:checked')?.parentElement?.textContent

const BUNDLE_ACTIVE = {
  ai_builtin_active: '1',
  ai_builtin_cache: JSON.stringify({
    braveKey: 'brave-secret', openaiKey: 'openai-secret', sttKey: 'stt-secret',
    util: { url: 'https://builtin.example/v1', key: 'k' }, chat: { url: 'https://builtin.example/v1', key: 'k' },
  }),
}

describe('phone web-search keys', () => {
  it.each([
    ['nothing stored', {}, ['미설정', '미설정']],
    ['the built-in AI on and no own keys', BUNDLE_ACTIVE, ['루모라 AI 키 사용 중', '루모라 AI 키 사용 중']],
    ['an own Brave key beside the built-in AI', { ...BUNDLE_ACTIVE, brave_search_api_key: 'BSAmine123' }, ['BSAmi***', '루모라 AI 키 사용 중']],
  ])('with %s shows the placeholders %j', async (_, stored, expected) => {
    await updateAppSettings(stored)
    await open()
    await waitFor(() => expect(placeholders()).toEqual(expected))
  })

  it('saves only the typed keys, trimmed, and keeps the other as it was', async () => {
    await updateAppSettings({ brave_search_api_key: 'BSAold999' })
    await open()
    await waitFor(() => expect(placeholders()[0]).toBe('BSAol***'))
    expect(button('저장').disabled).toBe(true)
    typeKey('Brave Search API Key', '   ')
    expect(button('저장').disabled).toBe(true)
    typeKey('OpenAI API Key', '  sk-new-key  ')
    fireEvent.click(button('저장'))
    await screen.findByText('저장됨')
    const settings = await getAppSettings()
    expect([settings.brave_search_api_key, settings.task_openai_api_key]).toEqual(['BSAold999', 'sk-new-key'])
    expect([placeholders(), keyInput('OpenAI API Key').value]).toEqual([['BSAol***', 'sk-ne***'], ''])
  })

  it('stores a sensitivity at once, and "초기화" empties both keys and the sensitivity after asking', async () => {
    await updateAppSettings({ brave_search_api_key: 'BSAold999', task_openai_api_key: 'sk-old', search_keyword_range: '60' })
    await open()
    await waitFor(() => expect(placeholders()).toEqual(['BSAol***', 'sk-ol***']))
    fireEvent.click(screen.getByLabelText('민감'))
    await waitFor(async () => expect((await getAppSettings()).search_keyword_sensitivity).toBe('sensitive'))
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    fireEvent.click(button('초기화'))
    expect((await getAppSettings()).task_openai_api_key).toBe('sk-old')
    fireEvent.click(button('초기화'))
    await waitFor(() => expect(placeholders()).toEqual(['미설정', '미설정']))
    expect(confirm).toHaveBeenLastCalledWith('Brave Search 설정을 초기화할까요? 저장된 API 키가 삭제되고 감도가 기본값으로 돌아갑니다.')
    const settings = await getAppSettings()
    // A blank sensitivity reads back as the default.
    expect([settings.brave_search_api_key, settings.task_openai_api_key, settings.search_keyword_sensitivity]).toEqual(['', '', 'normal'])
    // The phone offers no keyword range, so its reset leaves the desktop's range alone.
    expect(settings.search_keyword_range).toBe('60')
    expect(checkedSensitivity()).toBe('보통')
    confirm.mockRestore()
  })
})

describe('phone AI profiles on the built-in server', () => {
  const withChat = (chat: Record<string, string>) => ({
    ai_builtin_active: '1',
    ai_builtin_cache: JSON.stringify({ ...JSON.parse(BUNDLE_ACTIVE.ai_builtin_cache), chat: { url: 'https://builtin.example/v1', key: 'k', ...chat } }),
  })
  const currentOf = (profile: string) => screen.getByTestId(`ai-settings-${profile}-current`).textContent

  it.each([
    ['nothing chosen yet', BUNDLE_ACTIVE, 'utility', '루모라 AI 서버 사용 중 — 접속 후 모델을 선택해 저장하세요'],
    ['a model saved for it', { ...BUNDLE_ACTIVE, ai_util_model: 'fake/small', ai_util_reasoning: 'low' }, 'utility', '루모라 AI 서버 · fake/small · 추론 낮음'],
    ['the server choosing the model', withChat({ model: 'spacexai/grok-4.6', reasoning: 'high' }), 'chat', '루모라 AI 서버 · spacexai/grok-4.6 · 추론 높음'],
  ])('with %s reads its current setting whole', async (_, stored, profile, text) => {
    await updateAppSettings(stored)
    await open()
    await waitFor(() => expect(currentOf(profile)).toBe(text))
  })
})

describe('phone built-in AI group', () => {
  let maker: FakeMakerServer
  let llm: FakeLlmServer

  beforeEach(async () => {
    llm = await startFakeLlmServer()
    llm.models = [{ id: 'google/gemma-4-26b-a4b-it', name: 'Gemma' }, { id: 'spacexai/grok-4.6', name: 'Grok' }]
    maker = await startFakeMakerServer({
      bundle: { braveKey: 'b-secret', openaiKey: 'o-secret', sttKey: 's-secret', util: { url: llm.address, key: 'k' }, chat: { url: llm.address, key: 'k' } },
    })
    installFakeHttp(kit.bridge, { [`https://${MAKER_HOST}`]: maker.server.origin })
  })
  afterEach(async () => {
    await maker.server.close()
    await llm.server.close()
  })

  it.each([
    ['off and signed out', {}, null, 'Lumora 로그인 후 활성화하면', 'Lumora 로그인'],
    ['off and signed in', {}, 'kim', '활성화하면 서버에서', '활성화'],
    ['on', BUNDLE_ACTIVE, 'kim', '활성화됨 — kim · 서버에서 받은 키를 사용합니다.', '비활성화'],
  ])('%s offers its one action', async (_, stored, loginUser, note, action) => {
    await updateAppSettings(stored)
    await open(loginUser)
    await waitFor(() => expect(builtinNote()).toContain(note))
    expect(builtinNote()!.startsWith(note)).toBe(true)
    expect(document.querySelector('.task-settings-group-head + .task-settings-note + .task-settings-actions')?.textContent).toBe(action)
  })

  it('opens the login from the signed-out group', async () => {
    await open(null)
    fireEvent.click(screen.getByRole('button', { name: 'Lumora 로그인' }))
    expect(loginOpened).toBe(1)
  })

  it('switched on, rebuilds the search group and both profile panels, which then show the built-in keys and models', async () => {
    await updateAppSettings({ qor_login_id: 'kim', qor_auth_token: makeJwt({ exp: 4_000_000_000 }) })
    await open('kim')
    const utilityNow = () => screen.getByTestId('ai-settings-utility-current').textContent
    const before = utilityNow()
    expect(placeholders()).toEqual(['미설정', '미설정'])
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '활성화' })))
    await waitFor(() => expect(utilityNow()).toBe('루모라 AI 서버 · google/gemma-4-26b-a4b-it'))
    expect(before).not.toBe(utilityNow())
    await waitFor(() => expect(placeholders()).toEqual(['루모라 AI 키 사용 중', '루모라 AI 키 사용 중']))
    expect(screen.getByTestId('ai-settings-chat-current').textContent).toBe('루모라 AI 서버 · spacexai/grok-4.6')

    await act(async () => fireEvent.click(screen.getByRole('button', { name: '비활성화' })))
    await waitFor(() => expect(placeholders()).toEqual(['미설정', '미설정']))
    expect((await getAppSettings()).ai_builtin_active).toBe('')
    expect(errors).toEqual([])
  })

  it('sends the bundle\'s key only to the bundle\'s server, never to a server typed in either profile', async () => {
    const other = await startFakeLlmServer()
    try {
      await updateAppSettings({ ...BUNDLE_ACTIVE, ai_builtin_cache: JSON.stringify({ ...JSON.parse(BUNDLE_ACTIVE.ai_builtin_cache), util: { url: llm.address, key: 'k-bundle' }, chat: { url: llm.address, key: 'k-bundle' } }) })
      await open('kim')
      // Both panels list the built-in server's models by themselves, with its key.
      await waitFor(() => expect(llm.server.requests).toHaveLength(2))
      expect(llm.server.requests.map((request) => request.headers.authorization)).toEqual(['Bearer k-bundle', 'Bearer k-bundle'])
      for (const heading of ['단순처리 모델 설정(요약/검색/수정)', '에이전트 모델 설정 (복잡한 요청 처리)']) {
        const panel = within(screen.getByRole('region', { name: heading }))
        fireEvent.change(panel.getByLabelText('서버 URL'), { target: { value: other.address } })
        expect(panel.getByLabelText<HTMLInputElement>('API Key (선택)').disabled).toBe(false)
        fireEvent.click(panel.getByRole('button', { name: '접속' }))
        await waitFor(() => expect(panel.getByRole<HTMLButtonElement>('button', { name: '접속' }).disabled).toBe(false))
      }
      expect(other.server.requests.map((request) => request.headers.authorization ?? 'none')).toEqual(['none', 'none'])
    } finally {
      await other.close()
    }
  })

  it('stays off after a failed activation and reports it', async () => {
    maker.keys = { status: 404, body: '{}' }
    await updateAppSettings({ qor_login_id: 'kim', qor_auth_token: makeJwt({ exp: 4_000_000_000 }) })
    await open('kim')
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '활성화' })))
    await waitFor(() => expect(errors.map((error) => (error as Error).message)).toEqual(['서버에 AI 키가 설정되지 않았습니다. 관리자에게 문의하세요.']))
    expect(screen.getByRole<HTMLButtonElement>('button', { name: '활성화' }).disabled).toBe(false)
    expect((await getAppSettings()).ai_builtin_active).toBe('')
  })
})
