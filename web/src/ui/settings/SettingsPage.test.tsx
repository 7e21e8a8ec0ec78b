// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import type { BuiltinAiState } from './ApiKeySettings'
import { SettingsPage, type SettingsPageProps } from './SettingsPage'
import { SETTINGS_TABS, type SettingsTabId } from './settingsTabs'

// A machine busy with both time-zone runs is slow, not wrong: queries wait for the page, not the clock.
vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let errors: unknown[]
let activeRead: boolean[]

function builtinAi(changes: Partial<BuiltinAiState> = {}): BuiltinAiState {
  return { offered: false, active: false, activating: false, loginId: null, activate: vi.fn(), deactivate: vi.fn(), ...changes }
}

async function open(props: Partial<SettingsPageProps> = {}) {
  render(
    <SettingsPage
      builtinAi={builtinAi()}
      onBuiltinActiveRead={(active) => activeRead.push(active)}
      onError={(error) => errors.push(error)}
      onClose={() => undefined}
      {...props}
    />,
  )
  await waitFor(() => expect(activeRead.length + errors.length).toBeGreaterThan(0))
}

// The speech group further down has a key field and radios of its own.
const outsideSpeech = (element: Element) => !element.closest('.stt-settings')

function keyInput(label: string): HTMLInputElement {
  const [field] = screen.getAllByLabelText<HTMLInputElement>(label).filter(outsideSpeech)
  return field
}

function checkedRadios(): string[] {
  return [...document.querySelectorAll<HTMLInputElement>('input[type=radio]:checked')]
    .filter(outsideSpeech)
    .map((radio) => radio.parentElement!.textContent!)
}

// The API keys' own "저장" and "초기화" come before those of the AI model panels below them.
function button(name: string): HTMLButtonElement {
  return screen.getAllByRole<HTMLButtonElement>('button', { name })[0]
}

function failWrites() {
  kit.bridge.handle('plugin:sql|execute', () => {
    throw 'database is locked'
  })
}

beforeEach(() => {
  errors = []
  activeRead = []
  kit.bridge.handle('plugin:app|version', () => '1.5.2')
  kit.bridge.handle('vault_location_info', () => ({ path: '/v', default_path: '/v', is_default: true }))
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

describe('opening the settings page', () => {
  it('starts on the API keys of the AI tab, whatever was shown last', async () => {
    await open()
    expect(screen.getByRole('button', { current: 'page' }).textContent).toBe('AI 설정')
    fireEvent.click(button('업데이트'))
    expect(await screen.findByText('앱 업데이트')).toBeTruthy()
    cleanup()
    await open()
    expect(screen.getByRole('button', { current: 'page' }).textContent).toBe('AI 설정')
    expect(document.querySelector('.task-settings-subtab.active')!.textContent).toBe('API KEY')
    expect(keyInput('OpenAI API Key')).toBeTruthy()
  })

  it('shows the speech settings under the group head 음성 of the AI tab', async () => {
    await open()
    const head = screen.getByText('음성', { selector: '.task-settings-group-head' })
    expect(head.nextElementSibling?.classList.contains('stt-settings')).toBe(true)
  })

  it.each<[SettingsTabId, string]>([
    ['format', '테마'],
    ['feature', '에디터'],
    ['vault', '노트 저장 위치'],
    ['update', '서버 주소'],
  ])('shows the %s tab when the app host asks for it', async (tab, heading) => {
    await open({ initialTab: tab })
    expect(screen.getByRole('button', { current: 'page' }).textContent).toBe(SETTINGS_TABS.find((entry) => entry.id === tab)!.label)
    expect((await screen.findAllByText(heading, { exact: true })).length).toBeGreaterThan(0)
  })

  it.each([
    ['stored values', { search_keyword_sensitivity: 'sensitive', search_keyword_range: '60', ai_builtin_active: '1' }, ['민감', '±60자'], true],
    ['an unknown range and sensitivity', { search_keyword_sensitivity: 'loud', search_keyword_range: '30' }, ['보통', '±20자'], false],
  ])('reads %s', async (_, stored, radios, active) => {
    await updateAppSettings(stored)
    await open()
    await waitFor(() => expect(checkedRadios()).toEqual(radios))
    expect(activeRead).toEqual([active])
  })

  it.each([
    ['the masked stored key', { task_openai_api_key: 'sk-proj-1234567890' }, false, 'sk-pr***'],
    ['the built-in key in use', {}, true, '루모라 AI 키 사용 중'],
    ['nothing set', {}, false, '미설정'],
  ])('puts %s in the placeholder', async (_, stored, active, placeholder) => {
    await updateAppSettings(stored)
    await open({ builtinAi: builtinAi({ active }) })
    await waitFor(() => expect(keyInput('OpenAI API Key').placeholder).toBe(placeholder))
    expect(keyInput('OpenAI API Key').value).toBe('')
    expect(keyInput('OpenAI API Key').type).toBe('password')
  })

  it('reports a failed read to the toast', async () => {
    kit.bridge.handle('plugin:sql|select', () => {
      throw 'database is locked'
    })
    await open()
    expect(errors).toEqual(['database is locked'])
  })
})

describe('the built-in AI group', () => {
  it('is not offered without a built-in server', async () => {
    await open()
    expect(screen.queryByText('루모라 AI')).toBeNull()
  })

  it.each([
    [{ active: true, loginId: 'kim' }, '활성화됨 — kim · 서버에서 받은 키를 사용합니다', '비활성화', 'deactivate'],
    [{ active: false }, 'QORS를 로그인하면 AI 기능이 활성화 됩니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.', '활성화', 'activate'],
  ] as const)('offers the workspace action %#', async (state, line, action, handler) => {
    const ai = builtinAi({ offered: true, ...state })
    await open({ builtinAi: ai })
    expect(screen.getByText('루모라 AI')).toBeTruthy()
    expect(screen.getByText(line)).toBeTruthy()
    fireEvent.click(button(action))
    expect(ai[handler]).toHaveBeenCalledOnce()
  })

  it('holds the activation button while one runs', async () => {
    await open({ builtinAi: builtinAi({ offered: true, activating: true }) })
    expect(button('활성화 중...').disabled).toBe(true)
  })
})

describe('saving the API keys', () => {
  it('stores only the filled fields, trimmed, and shows the new masks', async () => {
    await updateAppSettings({ brave_search_api_key: 'BSA-old-key' })
    await open()
    expect(button('저장').disabled).toBe(true)
    fireEvent.change(keyInput('Brave Search API Key'), { target: { value: '   ' } })
    expect(button('저장').disabled).toBe(true)
    fireEvent.change(keyInput('OpenAI API Key'), { target: { value: '  sk-new-0987654321  ' } })
    fireEvent.click(button('저장'))
    expect(await screen.findByText('저장됨')).toBeTruthy()
    const settings = await getAppSettings()
    expect([settings.task_openai_api_key, settings.brave_search_api_key]).toEqual(['sk-new-0987654321', 'BSA-old-key'])
    expect([keyInput('OpenAI API Key').value, keyInput('OpenAI API Key').placeholder]).toEqual(['', 'sk-ne***'])
    expect([keyInput('Brave Search API Key').value, keyInput('Brave Search API Key').placeholder]).toEqual(['', 'BSA-o***'])
  })

  it('keeps what was typed when the save fails', async () => {
    await open()
    failWrites()
    fireEvent.change(keyInput('OpenAI API Key'), { target: { value: 'sk-typed' } })
    fireEvent.click(button('저장'))
    await waitFor(() => expect(errors).toEqual(['database is locked']))
    expect(keyInput('OpenAI API Key').value).toBe('sk-typed')
    expect(screen.queryByText('저장됨')).toBeNull()
    expect(button('저장').disabled).toBe(false)
  })

  it('stores a radio choice at once and keeps it on screen when the write fails', async () => {
    await open()
    fireEvent.click(screen.getByLabelText('±40자'))
    await waitFor(async () => expect((await getAppSettings()).search_keyword_range).toBe('40'))
    failWrites()
    fireEvent.click(screen.getByLabelText('민감'))
    await waitFor(() => expect(errors).toEqual(['database is locked']))
    expect(checkedRadios()).toEqual(['민감', '±40자'])
  })
})

describe('resetting the search settings', () => {
  beforeEach(async () => {
    await updateAppSettings({
      brave_search_api_key: 'BSA-old-key',
      task_openai_api_key: 'sk-old-key',
      search_keyword_sensitivity: 'sensitive',
      search_keyword_range: '60',
      stt_api_key: 'stt-own-key',
    })
  })

  it('asks first and leaves everything when declined', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false)
    await open()
    fireEvent.click(button('초기화'))
    expect(confirm.mock.calls[0][0]).toBe(
      'Brave Search 설정을 초기화할까요? 저장된 API 키가 삭제되고 감도·범위가 기본값으로 돌아갑니다.\n' +
        '(음성 그룹에서 "검색 키 사용"을 켰다면 음성 인식도 영향을 받습니다.)',
    )
    expect((await getAppSettings()).brave_search_api_key).toBe('BSA-old-key')
  })

  it('clears both keys and the keyword settings, and nothing else', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true)
    await open()
    await waitFor(() => expect(checkedRadios()).toEqual(['민감', '±60자']))
    fireEvent.change(keyInput('OpenAI API Key'), { target: { value: 'sk-typed' } })
    fireEvent.click(button('초기화'))
    await waitFor(() => expect(checkedRadios()).toEqual(['보통', '±20자']))
    const settings = await getAppSettings()
    expect([settings.brave_search_api_key, settings.task_openai_api_key]).toEqual(['', ''])
    expect([settings.search_keyword_sensitivity, settings.search_keyword_range, settings.stt_api_key]).toEqual(['normal', '20', 'stt-own-key'])
    expect([keyInput('OpenAI API Key').value, keyInput('OpenAI API Key').placeholder]).toEqual(['', '미설정'])
  })
})
