// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { AiSettings } from './AiSettings'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let fake: FakeLlmServer

async function openPanel(profile: 'utility' | 'chat' = 'utility') {
  render(<AiSettings profile={profile} />)
  // The panel reads the settings once it is shown.
  await waitFor(() => expect(kit.bridge.calls.some((call) => call.cmd === 'plugin:sql|select')).toBe(true))
}

const field = (label: string) => screen.getByLabelText<HTMLInputElement & HTMLSelectElement>(label)
const current = () => document.querySelector('.ai-settings-current')!.textContent
const options = (label: string) => [...field(label).options].map((option) => option.textContent)
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }))

async function connect() {
  click('접속')
  await waitFor(() => expect(screen.getByRole('button', { name: '접속' }).hasAttribute('disabled')).toBe(false))
}

afterEach(async () => {
  cleanup()
  vi.restoreAllMocks()
  await fake?.close()
  fake = undefined!
})

describe('connecting a profile to a server', () => {
  beforeEach(async () => {
    fake = await startFakeLlmServer({ apiKey: 'sk-secret-1' })
    installFakeHttp(kit.bridge)
  })

  it('lists the models, saves the chosen model, effort and key, and shows the key only masked', async () => {
    await openPanel()
    expect(current()).toBe('미설정시 에이전트로 설정된 AI 모델을 사용합니다')
    fireEvent.change(field('서버 URL'), { target: { value: ` ${fake.address} ` } })
    fireEvent.change(field('API Key (선택)'), { target: { value: 'sk-secret-1' } })
    await connect()
    expect(options('모델')).toEqual(['Fake: Small', 'Fake: Reasoner'])
    fireEvent.change(field('모델'), { target: { value: 'fake/reasoner' } })
    expect(options('추론 정도')).toEqual(['모델 기본값', '높음', '낮음', '끔'])
    fireEvent.change(field('추론 정도'), { target: { value: 'high' } })
    click('저장')
    expect(await screen.findByText('저장됨')).toBeTruthy()

    const settings = await getAppSettings()
    expect([settings.ai_util_api_url, settings.ai_util_api_key, settings.ai_util_model, settings.ai_util_reasoning]).toEqual([
      fake.address, 'sk-secret-1', 'fake/reasoner', 'high',
    ])
    expect(current()).toBe(`${fake.address} · fake/reasoner · 추론 높음`)
    expect([field('API Key (선택)').value, field('API Key (선택)').placeholder]).toEqual(['', 'sk-se***'])
    expect(document.body.textContent).not.toContain('sk-secret-1')
  })

  it('connects with the saved key when none is typed, and shows a refused key as the error', async () => {
    await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-secret-1', ai_util_model: 'fake/small' })
    await openPanel()
    await waitFor(() => expect(field('서버 URL').value).toBe(fake.address))
    expect(screen.getByText('저장된 키로 접속합니다')).toBeTruthy()
    await connect()
    expect(fake.server.requests[0].headers.authorization).toBe('Bearer sk-secret-1')

    fireEvent.change(field('API Key (선택)'), { target: { value: 'wrong' } })
    await connect()
    expect(document.querySelector('.task-settings-error')!.textContent).toBe('API 키가 올바르지 않습니다')
    expect(field('API Key (선택)').value).toBe('wrong')
  })

  it('keeps the stored effort when saved without connecting', async () => {
    await updateAppSettings({ ai_util_api_url: fake.address, ai_util_model: 'fake/reasoner', ai_util_reasoning: 'low' })
    await openPanel()
    await waitFor(() => expect(current()).toBe(`${fake.address} · fake/reasoner · 추론 낮음`))
    fireEvent.change(field('서버 URL'), { target: { value: `${fake.address}/` } })
    click('저장')
    await screen.findByText('저장됨')
    const settings = await getAppSettings()
    expect([settings.ai_util_api_url, settings.ai_util_reasoning]).toEqual([`${fake.address}/`, 'low'])
  })

  it('resets every key of the profile after asking', async () => {
    await updateAppSettings({ ai_chat_api_url: fake.address, ai_chat_api_key: 'k', ai_chat_model: 'fake/small', ai_util_model: 'keep' })
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true)
    await openPanel('chat')
    await waitFor(() => expect(field('서버 URL').value).toBe(fake.address))
    click('초기화')
    await waitFor(() => expect(current()).toBe('미설정시 요약/검색/수정에 설정된 AI 모델을 사용합니다'))
    expect(confirm).toHaveBeenCalledWith('AI 채팅 설정을 초기화할까요? 저장된 서버 URL·API 키·모델이 삭제됩니다.')
    const settings = await getAppSettings()
    expect([settings.ai_chat_api_url, settings.ai_chat_api_key, settings.ai_chat_model, settings.ai_util_model]).toEqual(['', '', '', 'keep'])
    expect(field('서버 URL').value).toBe('')
  })

  it('reads the settings again when they are changed elsewhere', async () => {
    await openPanel()
    await updateAppSettings({ ai_util_api_url: fake.address, ai_util_model: 'fake/small' })
    dispatchSettingsChanged(['ai_util_model'])
    await waitFor(() => expect(current()).toBe(`${fake.address} · fake/small`))
  })
})

describe('a stored key and another server', () => {
  // The key was saved for `fake`; `other` listens on another port, so on another origin.
  let other: FakeLlmServer
  beforeEach(async () => {
    fake = await startFakeLlmServer({ apiKey: 'sk-saved-for-a' })
    other = await startFakeLlmServer()
    installFakeHttp(kit.bridge)
  })
  afterEach(() => other.close())

  const sentKeys = () => other.server.requests.map((request) => request.headers.authorization ?? 'none')

  it.each(['utility', 'chat'] as const)('the %s profile sends the saved key to another origin only when the user lets it', async (profile) => {
    const prefix = profile === 'utility' ? 'ai_util' : 'ai_chat'
    await updateAppSettings({ [`${prefix}_api_url`]: fake.address, [`${prefix}_api_key`]: 'sk-saved-for-a', [`${prefix}_model`]: 'fake/small' })
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValue(true)
    await openPanel(profile)
    await waitFor(() => expect(field('서버 URL').value).toBe(fake.address))
    fireEvent.change(field('서버 URL'), { target: { value: other.address } })
    expect(screen.queryByText('저장된 키로 접속합니다')).toBeNull()

    await connect()
    expect(confirm).toHaveBeenLastCalledWith(
      `저장된 API 키는 ${fake.server.origin} 에 쓰던 키입니다. ${other.server.origin} 에도 보낼까요? 취소하면 이 서버에는 키를 쓰지 않습니다.`,
    )
    await connect()
    // Once allowed, saving keeps the key for the new server without asking again.
    click('저장')
    await screen.findByText('저장됨')
    expect(sentKeys()).toEqual(['none', 'Bearer sk-saved-for-a'])
    expect(confirm).toHaveBeenCalledTimes(2)
    const settings = await getAppSettings()
    expect([settings[`${prefix}_api_url`], settings[`${prefix}_api_key`]]).toEqual([other.address, 'sk-saved-for-a'])
    expect(screen.getByText('저장된 키로 접속합니다')).toBeTruthy()
  })

  it('saves another origin without the key when the user declines, and a typed key goes unasked', async () => {
    await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-saved-for-a', ai_util_model: 'fake/small' })
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false)
    await openPanel()
    await waitFor(() => expect(field('서버 URL').value).toBe(fake.address))
    // The same origin under another path is the server the key was saved for.
    fireEvent.change(field('서버 URL'), { target: { value: `${fake.address}/v1` } })
    await connect()
    expect(fake.server.requests.map((request) => request.headers.authorization)).toEqual(['Bearer sk-saved-for-a'])

    fireEvent.change(field('서버 URL'), { target: { value: other.address } })
    click('저장')
    await screen.findByText('저장됨')
    expect((await getAppSettings()).ai_util_api_key).toBe('')
    expect(confirm).toHaveBeenCalledTimes(1)

    fireEvent.change(field('API Key (선택)'), { target: { value: 'sk-typed-for-b' } })
    await connect()
    expect(sentKeys()).toEqual(['Bearer sk-typed-for-b'])
    expect(confirm).toHaveBeenCalledTimes(1)
  })
})

describe('an OpenRouter server', () => {
  beforeEach(async () => {
    fake = await startFakeLlmServer({ mode: 'openrouter' })
    installFakeHttp(kit.bridge, { 'https://openrouter.ai': fake.server.origin })
    fake.models = [
      { id: 'acme/one', name: 'Acme: One' },
      { id: 'beta/two', name: 'Beta: Two' },
      { id: 'beta/three', name: 'Beta: Three' },
    ]
  })

  it('selects the vendor of the stored model and keeps that model', async () => {
    await updateAppSettings({ ai_util_api_url: 'https://openrouter.ai', ai_util_api_key: 'or', ai_util_model: 'beta/three' })
    await openPanel()
    await waitFor(() => expect(field('서버 URL').value).toBe('https://openrouter.ai'))
    await connect()
    expect([field('회사').value, field('모델').value]).toEqual(['beta', 'beta/three'])
    expect(options('모델')).toEqual(['Beta: Two', 'Beta: Three'])
    fireEvent.change(field('회사'), { target: { value: 'acme' } })
    expect([field('모델').value, ...options('모델')]).toEqual(['acme/one', 'Acme: One'])
  })
})
