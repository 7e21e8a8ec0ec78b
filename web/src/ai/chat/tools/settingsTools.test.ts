// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { onSettingsChanged } from '../../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit } from '../../../data/testing/testKit'
import { chatAppServices } from '../appServices'
import { makeToolContext } from '../testing/toolContext'
import { getSettingsTool, updateSettingsTool } from './settingsTools'

useTestKit()
const themes: string[] = []
let restore: () => void = () => undefined
beforeEach(() => {
  themes.length = 0
  restore = chatAppServices.provide({ ...chatAppServices.current, applyTheme: (settings) => themes.push(settings.app_theme ?? '') })
})
afterEach(() => restore())

const update = (changes: unknown, ctx = makeToolContext('다크 모드로 바꿔줘')) => updateSettingsTool.run({ changes }, ctx)

describe('update_settings', () => {
  it('applies the valid change and reports the refused one in the same sentence', async () => {
    const announced: string[][] = []
    const stop = onSettingsChanged((keys) => announced.push(keys))
    const ctx = makeToolContext('다크 모드로 바꾸고 채팅 키도 바꿔줘')
    const result = await update([{ key: 'app_theme', value: 'dark' }, { key: 'ai_chat_api_key', value: 'sk-new' }], ctx)
    stop()
    expect(result).toEqual({
      content:
        '설정 1개를 변경했어요. AI 채팅 API 키은(는) 보안상 채팅으로 변경할 수 없습니다. 설정 > AI 설정 > 에이전트 모델 설정 (복잡한 요청 처리)에서 변경해 주세요.',
      terminal: true,
      card: { kind: 'settings', data: [{ key: 'app_theme', label: '앱 테마', from: 'light', to: 'dark', value: 'dark' }] },
    })
    expect(ctx.progress).toEqual(['설정 변경 중'])
    expect(ctx.confirmations).toEqual([])
    expect(await getAppSettings()).toMatchObject({ app_theme: 'dark', ai_chat_api_key: '' })
    expect(themes).toEqual(['dark'])
    expect(announced).toEqual([['app_theme']])
  })

  it.each([
    ['nothing to change', [], '변경할 항목이 비어 있다. 어떤 설정을 바꿀지 사용자에게 되물어라.'],
    ['only refusals', [{ key: 'app_theme', value: 'Dark' }, { key: 'nope', value: '1' }], '설정을 변경하지 못했다. 사유: 앱 테마에 쓸 수 없는 값입니다: "Dark" 알 수 없는 설정 항목입니다. 이 사유를 사용자에게 그대로 설명하라.'],
    ['a list of no objects', ['app_theme=dark'], '변경할 항목이 비어 있다. 어떤 설정을 바꿀지 사용자에게 되물어라.'],
  ])('changes nothing for %s', async (_, changes, content) => {
    expect(await update(changes)).toEqual({ content })
    expect((await getAppSettings()).app_theme).toBe('light')
  })

  it('names every writable key in its description', () => {
    expect(updateSettingsTool.description).toContain('app_theme (앱 테마): "light" | "dark" — light=라이트, dark=다크')
    expect(updateSettingsTool.description).not.toContain('ai_chat_api_key')
  })
})

describe('get_settings', () => {
  it('reads the current settings as grounded text with keys masked', async () => {
    await updateAppSettings({ brave_search_api_key: 'BSAabcdefgh', app_theme: 'dark' })
    const ctx = makeToolContext('지금 테마 뭐야?')
    const result = await getSettingsTool.run({}, ctx)
    expect(ctx.progress).toEqual(['설정 확인 중'])
    expect(result.grounded).toBe(true)
    expect(result.content).toContain('- 앱 테마(app_theme): dark')
    expect(result.content).toContain('Brave Search API 키(brave_search_api_key): BSAab***')
    expect(result.content).not.toContain('cdefgh')
  })
})
