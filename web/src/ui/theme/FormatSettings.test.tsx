// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { MD_COLOR_DEFS } from '../../data/settings/settingKeys'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import * as store from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { blur, click, mount, settle, typeInto, type Mounted } from '../testing/mount'
import { FORMAT_SAVE_DELAY_MS, FormatSettings } from './FormatSettings'
import { applyTheme } from './theme'

vi.mock('../../data/settings/settingsStore', async (original) => {
  const actual = await original<typeof import('../../data/settings/settingsStore')>()
  return { ...actual, updateAppSettings: vi.fn(actual.updateAppSettings) }
})
const updates = vi.mocked(store.updateAppSettings)

const root = document.documentElement
const kit = useTestKit()
let view: Mounted | undefined

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  root.removeAttribute('data-theme')
  root.removeAttribute('style')
  localStorage.clear()
})
afterEach(async () => {
  await view?.unmount()
  view = undefined
  updates.mockClear()
  vi.useRealTimers()
})

function storedRow(key: string): string | undefined {
  const row = kit.sql.database().prepare('SELECT value FROM app_settings WHERE key = ?').get(key) as { value: string } | undefined
  return row?.value
}

/// The workspace's start: the stored settings applied, then the tab opened.
async function openTab(stored: Record<string, string> = {}): Promise<Mounted> {
  if (Object.keys(stored).length > 0) await store.updateAppSettings(stored)
  applyTheme(await store.getAppSettings())
  updates.mockClear()
  view = await mount(<FormatSettings />)
  await settle()
  return view
}

function hexField(label: string): HTMLInputElement {
  return view!.container.querySelector(`input[type=text][aria-label="${label}"]`)!
}

function picker(label: string): HTMLInputElement {
  const key = MD_COLOR_DEFS.find((def) => def.label === label)!.key
  return view!.container.querySelector(`#md-color-${key}`)!
}

function themeRadio(label: string): HTMLInputElement {
  return [...view!.container.querySelectorAll<HTMLLabelElement>('.theme-creator-mode label')]
    .find((element) => element.textContent === label)!
    .querySelector('input')!
}

function shownColors(): string[] {
  return MD_COLOR_DEFS.map((def) => hexField(def.label).value.toLowerCase())
}

function pageColor(cssVar: string): string {
  return root.style.getPropertyValue(cssVar)
}

async function waitPastQuietPeriod(ms = FORMAT_SAVE_DELAY_MS) {
  vi.advanceTimersByTime(ms)
  await settle()
}

/// The page as the next start shows it: settings read again and applied.
async function restart(): Promise<void> {
  await view!.unmount()
  view = undefined
  root.removeAttribute('style')
  applyTheme(await store.getAppSettings())
}

describe('FormatSettings colours', () => {
  it('takes a typed colour only once it is complete, and writes changes of 300 ms in one update', async () => {
    await openTab()
    await typeInto(hexField('제목 1'), '#12')
    expect(pageColor('--md-h1-color')).toBe('#bd71ad')
    await waitPastQuietPeriod(1000)
    expect(updates).not.toHaveBeenCalled()

    await typeInto(hexField('제목 1'), '#12ab56')
    expect(pageColor('--md-h1-color')).toBe('#12ab56')
    vi.advanceTimersByTime(200)
    await typeInto(picker('제목 2'), '#abcdef')
    vi.advanceTimersByTime(200)
    await typeInto(hexField('인용'), '#0A0B0C')
    expect(pageColor('--md-quote-color')).toBe('#0A0B0C')

    await waitPastQuietPeriod(FORMAT_SAVE_DELAY_MS - 1)
    expect(updates).not.toHaveBeenCalled()
    await waitPastQuietPeriod(1)
    expect(updates).toHaveBeenCalledTimes(1)
    expect(updates).toHaveBeenCalledWith({ md_h1_color: '#12ab56', md_h2_color: '#abcdef', md_quote_color: '#0A0B0C' })
    expect(storedRow('md_h2_color')).toBe('#abcdef')
  })

  it('leaving a hex field drops its draft and shows the colour in effect', async () => {
    await openTab({ md_h4_color: '#445566' })
    await typeInto(hexField('제목 4'), '#44')
    expect(hexField('제목 4').value).toBe('#44')
    await blur(hexField('제목 4'))
    expect(hexField('제목 4').value).toBe('#445566')
  })

  it('writes a pending batch when the view closes', async () => {
    await openTab()
    await typeInto(hexField('굵게'), '#334455')
    await view!.unmount()
    view = undefined
    await settle()
    expect(updates).toHaveBeenCalledWith({ md_bold_color: '#334455' })
    expect(storedRow('md_bold_color')).toBe('#334455')
  })

  it('restores the defaults by storing blanks, so every colour follows the theme after a restart', async () => {
    await openTab({ app_theme: 'dark', md_h1_color: '#101010', md_code_bg: '#202020' })
    await click(view!.container.querySelector<HTMLButtonElement>('.theme-creator-actions button')!)
    expect(shownColors()).toEqual(MD_COLOR_DEFS.map((def) => def.dark))
    await waitPastQuietPeriod()
    expect(updates).toHaveBeenCalledWith(Object.fromEntries(MD_COLOR_DEFS.map((def) => [def.key, ''])))

    await restart()
    for (const def of MD_COLOR_DEFS) expect(pageColor(def.cssVar), def.key).toBe(def.dark)
  })

  it('reloads when settings change elsewhere', async () => {
    await openTab()
    await store.updateAppSettings({ md_h3_color: '#0f0f0f' })
    await settle()
    dispatchSettingsChanged(['md_h3_color'])
    await settle()
    expect(hexField('제목 3').value).toBe('#0f0f0f')
  })

  it('shows a failed write', async () => {
    await openTab()
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database is locked'
    })
    await typeInto(hexField('제목 1'), '#123456')
    await waitPastQuietPeriod()
    expect(view!.container.querySelector('.task-settings-error')?.textContent).toBe('database is locked')
  })
})

describe('FormatSettings theme switch', () => {
  it('with nothing stored shows and applies the dark defaults, and the light ones on the way back', async () => {
    await openTab()
    await click(themeRadio('다크'))
    expect(root.getAttribute('data-theme')).toBe('dark')
    expect(shownColors()).toEqual(MD_COLOR_DEFS.map((def) => def.dark))
    for (const def of MD_COLOR_DEFS) expect(pageColor(def.cssVar), def.key).toBe(def.dark)
    await click(themeRadio('라이트'))
    expect(root.hasAttribute('data-theme')).toBe(false)
    expect(shownColors()).toEqual(MD_COLOR_DEFS.map((def) => def.light))
    await settle()
    expect(storedRow('app_theme')).toBe('light')
  })

  it('keeps a custom heading colour through both switches and after a restart', async () => {
    await openTab({ md_h1_color: '#a1b2c3' })
    await click(themeRadio('다크'))
    expect(hexField('제목 1').value).toBe('#a1b2c3')
    await settle()
    await restart()
    expect(root.getAttribute('data-theme')).toBe('dark')
    expect(pageColor('--md-h1-color')).toBe('#a1b2c3')

    view = await mount(<FormatSettings />)
    await settle()
    await click(themeRadio('라이트'))
    expect(hexField('제목 1').value).toBe('#a1b2c3')
    await settle()
    expect(storedRow('md_h1_color')).toBe('#a1b2c3')
  })

  it('a stored colour equal to the dark default follows the theme on screen and in the store', async () => {
    // Stored exactly as the dark default, for instance picked by hand in the dark theme.
    await openTab({ app_theme: 'dark', md_h1_color: '#d98cc8' })
    expect(hexField('제목 1').value).toBe('#d98cc8')
    await click(themeRadio('라이트'))
    expect(pageColor('--md-h1-color')).toBe('#bd71ad')
    await settle()
    expect(updates).toHaveBeenCalledTimes(1)
    expect(storedRow('app_theme')).toBe('light')

    await restart()
    expect(root.hasAttribute('data-theme')).toBe(false)
    expect(pageColor('--md-h1-color')).toBe('#bd71ad')
  })

  it('a colour change still pending at the switch cannot bring the old default back', async () => {
    await openTab({ app_theme: 'dark' })
    await typeInto(hexField('제목 2'), '#9DB4E8')
    await click(themeRadio('라이트'))
    await waitPastQuietPeriod()
    expect(updates).toHaveBeenCalledTimes(1)
    await restart()
    expect(pageColor('--md-h2-color')).toBe('#7392c3')
  })
})
