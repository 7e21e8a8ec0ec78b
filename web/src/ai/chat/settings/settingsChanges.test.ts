// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { onSettingsChanged } from '../../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { chatAppServices } from '../appServices'
import { applySettingsChanges, validateSettingsChanges } from './settingsChanges'
import { buildSettingsContext, buildWritableCatalog } from './settingsContext'
import { settingToolDefs } from './settingToolDefs'

useTestKit()

const CHAT_PATH = '설정 > AI 설정 > 에이전트 모델 설정 (복잡한 요청 처리)'

describe('validateSettingsChanges', () => {
  it.each([
    ['a key', 'ai_chat_api_key', 'sk-new', `AI 채팅 API 키은(는) 보안상 채팅으로 변경할 수 없습니다. ${CHAT_PATH}에서 변경해 주세요.`],
    ['an unknown key', 'font_size', '14', '알 수 없는 설정 항목입니다.'],
    ['a bool word it does not know, quoted as typed', 'editor_live_preview', ' maybe', '마크다운 라이브 서식에 쓸 수 없는 값입니다: " maybe"'],
    ['an enum value in other letter case', 'app_theme', 'Dark', '앱 테마에 쓸 수 없는 값입니다: "Dark"'],
    ['a colour of five digits', 'md_h1_color', '#12345', '마크다운 제목 1 색상에 쓸 수 없는 값입니다: "#12345"'],
    ['the current value', 'app_theme', 'light', '앱 테마은(는) 이미 그 값으로 설정되어 있습니다.'],
    ['sync without a passkey', 'sync_enabled', 'true', '동기화 서버·패스키가 아직 등록되지 않았습니다. 설정 > 데이터 동기화에서 먼저 등록해 주세요.'],
  ])('refuses %s with its reason', async (_, key, value, reason) => {
    const { valid, rejected } = validateSettingsChanges(await getAppSettings(), [{ key, value }])
    expect(valid).toEqual([])
    expect(rejected).toEqual([{ key, reason }])
  })

  it.each([
    ['editor_live_preview', 'ON', '1', '꺼짐', '켜짐', { editor_live_preview: '0' }],
    ['editor_live_preview', 'off', '0', '켜짐', '꺼짐', {}],
    ['md_h1_color', ' #A0b1C2 ', '#A0b1C2', '#bd71ad', '#A0b1C2', {}],
    ['md_h1_color', '', '', '#123456', '(기본색)', { md_h1_color: '#123456' }],
    ['ai_chat_reasoning', 'high', 'high', '(미설정 — 기본값)', 'high', {}],
  ])('accepts %s = %j as %j', async (key, value, stored, from, to, before) => {
    await updateAppSettings(before)
    const { valid, rejected } = validateSettingsChanges(await getAppSettings(), [{ key, value }])
    expect(rejected).toEqual([])
    expect(valid).toEqual([{ key, label: expect.any(String), from, to, value: stored }])
  })

  it('takes an empty key as "(없음)", and on phones the desktop-only keys are unknown', async () => {
    const settings = await getAppSettings()
    expect(validateSettingsChanges(settings, [{ key: ' ', value: '1' }]).rejected).toEqual([{ key: '(없음)', reason: '알 수 없는 설정 항목입니다.' }])
    const phone = settingToolDefs(true)
    expect(validateSettingsChanges(settings, [{ key: 'stt_mode', value: 'live' }], phone).rejected[0].reason).toBe('알 수 없는 설정 항목입니다.')
    expect(validateSettingsChanges(settings, [{ key: 'sync_enabled', value: '1' }], phone).rejected[0].reason).toContain('설정 > 동기화에서 먼저')
  })
})

describe('buildSettingsContext', () => {
  it('shows keys masked to five characters, marks what the chat may change and where the rest is changed', async () => {
    await updateAppSettings({ ai_chat_api_key: 'sk-secret-value-123', app_theme: 'dark' })
    const text = buildSettingsContext(await getAppSettings())
    expect(text).not.toContain('secret-value')
    expect(text).toContain(`- AI 채팅 API 키(ai_chat_api_key): sk-se*** (변경: ${CHAT_PATH})`)
    expect(text).toContain('- 앱 테마(app_theme): dark (가능한 값: light | dark) — light=라이트, dark=다크 [채팅 변경 가능]')
    expect(text).toContain('- 요약/검색/수정 AI API 키(ai_util_api_key): (미설정)')
    expect(text).toContain('(가능한 값: 빈 값 | max | xhigh | high | medium | low | minimal | none) — 빈 값은 모델 기본값 [채팅 변경 가능]')
    expect(text.split('\n').filter((line) => line.startsWith('■ '))).toEqual(['■ AI (요약/검색/수정)', '■ AI 채팅', '■ 음성', '■ 검색', '■ 서버·동기화', '■ 기능', '■ 외형'])
  })

  it('lists the writable values in the exact form the tool takes', () => {
    const catalog = buildWritableCatalog().split('\n')
    expect(catalog).toContain('sync_enabled (기기 간 동기화): "1"(켬) | ""(끔)')
    expect(catalog).toContain('editor_live_preview (마크다운 라이브 서식): "1"(켬) | "0"(끔) — 끄면 에디터가 마크다운 원문 그대로 표시')
    expect(catalog.at(-1)).toMatch(/^md_h1_color, md_h2_color, .*, md_hr_color \(마크다운 요소 색상\): #rrggbb \| ""\(기본색\)$/)
  })
})

describe('applySettingsChanges', () => {
  const themes: Record<string, string | undefined>[] = []
  let restore: () => void = () => undefined
  beforeEach(() => {
    themes.length = 0
    restore = chatAppServices.provide({ ...chatAppServices.current, applyTheme: (settings) => themes.push({ ...settings }) })
  })
  afterEach(() => restore())

  it('stores the changes, applies the theme, starts sync and announces the keys', async () => {
    await updateAppSettings({ sync_server_url: 'https://sync.example', sync_keys: 'k1' })
    const announced: string[][] = []
    const stop = onSettingsChanged((keys) => announced.push(keys))
    const engine = { startSync: vi.fn(async () => undefined), stopSync: vi.fn(async () => undefined) }
    const { valid } = validateSettingsChanges(await getAppSettings(), [
      { key: 'app_theme', value: 'dark' },
      { key: 'sync_enabled', value: 'yes' },
    ])
    expect(await applySettingsChanges(valid, async () => engine)).toEqual([])
    stop()
    expect(await getAppSettings()).toMatchObject({ app_theme: 'dark', sync_enabled: '1' })
    expect(themes.map((settings) => settings.app_theme)).toEqual(['dark'])
    expect(engine.startSync).toHaveBeenCalledOnce()
    expect(engine.stopSync).not.toHaveBeenCalled()
    expect(announced).toEqual([['app_theme', 'sync_enabled']])
  })

  it('keeps the stored change and reports what failed after it', async () => {
    await updateAppSettings({ sync_enabled: '1' })
    restore()
    restore = chatAppServices.provide({
      ...chatAppServices.current,
      applyTheme: () => {
        throw new Error('no page')
      },
    })
    const { valid } = validateSettingsChanges(await getAppSettings(), [
      { key: 'md_quote_color', value: '#000000' },
      { key: 'sync_enabled', value: '0' },
    ])
    const warnings = await applySettingsChanges(valid, async () => ({ startSync: async () => undefined, stopSync: () => Promise.reject(new Error('busy')) }))
    expect(warnings).toEqual(['테마 적용 중 오류: no page', '동기화 중지 중 오류: busy'])
    expect(await getAppSettings()).toMatchObject({ md_quote_color: '#000000', sync_enabled: '' })
  })
})
