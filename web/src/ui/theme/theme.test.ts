// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { MD_COLOR_DEFS } from '../../data/settings/settingKeys'
import { applyMdColors, applyTheme, currentTheme, resolveMdColor, THEME_STORAGE_KEY, type Theme } from './theme'

const H1 = MD_COLOR_DEFS.find((def) => def.key === 'md_h1_color')!
const root = document.documentElement

function rootColor(cssVar: string): string {
  return root.style.getPropertyValue(cssVar)
}

beforeEach(() => {
  document.head.innerHTML = '<meta name="theme-color" content="#fefdf0">'
  root.removeAttribute('data-theme')
  root.removeAttribute('style')
  localStorage.clear()
})
afterEach(() => {
  delete window.lnStatusBar
})

describe('resolveMdColor', () => {
  it.each<[string, string | undefined, Theme, string]>([
    ['nothing stored, light', undefined, 'light', '#bd71ad'],
    ['nothing stored, dark', undefined, 'dark', '#d98cc8'],
    ['blank, dark', '', 'dark', '#d98cc8'],
    ['the light default follows the theme', '#bd71ad', 'dark', '#d98cc8'],
    ['the light default in capitals too', '#BD71AD', 'dark', '#d98cc8'],
    ['a custom colour in light', '#123abc', 'light', '#123abc'],
    ['a custom colour in dark', '#123ABC', 'dark', '#123ABC'],
    ['the dark default stored counts as custom', '#d98cc8', 'light', '#d98cc8'],
    ['five digits', '#12345', 'dark', '#d98cc8'],
    ['seven digits', '#1234567', 'light', '#bd71ad'],
    ['no hash', '123456', 'light', '#bd71ad'],
    ['a colour name', 'red', 'dark', '#d98cc8'],
    ['a non-hex digit', '#12345g', 'light', '#bd71ad'],
  ])('%s', (_case, stored, theme, expected) => {
    expect(resolveMdColor(H1, stored, theme)).toBe(expected)
  })
})

describe('applyTheme', () => {
  it.each<[string | undefined, Theme]>([
    ['dark', 'dark'],
    ['Dark', 'light'],
    ['DARK', 'light'],
    ['light', 'light'],
    ['', 'light'],
    [undefined, 'light'],
  ])('app_theme %j puts the %s theme on the page, the meta colour and the mirror', (stored, theme) => {
    root.setAttribute('data-theme', 'dark')
    applyTheme({ app_theme: stored })
    expect(currentTheme()).toBe(theme)
    expect(root.hasAttribute('data-theme')).toBe(theme === 'dark')
    expect(document.querySelector('meta[name="theme-color"]')!.getAttribute('content')).toBe(
      theme === 'dark' ? '#171226' : '#fefdf0',
    )
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(theme)
  })

  it('re-applies the colours of the same settings for the new theme', () => {
    applyTheme({ app_theme: 'dark', md_h1_color: '', md_h2_color: '#010203' })
    expect(rootColor('--md-h1-color')).toBe('#d98cc8')
    expect(rootColor('--md-h2-color')).toBe('#010203')
    expect(rootColor('--md-hr-color')).toBe('#5e548e')
    applyTheme({ app_theme: 'light', md_h1_color: '', md_h2_color: '#010203' })
    expect(rootColor('--md-h1-color')).toBe('#bd71ad')
    expect(rootColor('--md-h2-color')).toBe('#010203')
  })

  it('tells the Android system bars and survives a failing bridge or storage', () => {
    const setDarkTheme = vi.fn()
    window.lnStatusBar = { setDarkTheme }
    applyTheme({ app_theme: 'dark' })
    expect(setDarkTheme).toHaveBeenLastCalledWith(true)

    window.lnStatusBar = { setDarkTheme: () => { throw new Error('bridge gone') } }
    const storage = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new Error('quota') })
    try {
      expect(() => applyTheme({ app_theme: 'light', md_h1_color: '#0a0b0c' })).not.toThrow()
    } finally {
      storage.mockRestore()
    }
    expect(currentTheme()).toBe('light')
    expect(rootColor('--md-h1-color')).toBe('#0a0b0c')
  })
})

describe('applyMdColors', () => {
  it('without a theme uses the one on the page, and sets all ten variables', () => {
    root.setAttribute('data-theme', 'dark')
    applyMdColors()
    for (const def of MD_COLOR_DEFS) expect(rootColor(def.cssVar), def.key).toBe(def.dark)
  })
})
