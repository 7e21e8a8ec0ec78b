/// The light and dark theme and the ten markdown colours on the page: the root's data-theme, the
/// inline colour variables, the theme-color meta element and the local-storage mirror the boot reads.
import { MD_COLOR_DEFS, type MdColorDef } from '../../data/settings/settingKeys'

export type Theme = 'light' | 'dark'

/// Mirror of the theme setting, read by the page's inline boot script before the first paint.
export const THEME_STORAGE_KEY = 'app_theme'

/// The theme-color meta element per theme; the light one is the light primary background.
export const THEME_META_COLOR: Readonly<Record<Theme, string>> = { light: '#fefdf0', dark: '#171226' }

declare global {
  interface Window {
    /// Android shell's status-bar bridge; absent elsewhere.
    lnStatusBar?: { setDarkTheme(dark: boolean): void }
  }
}

/// "dark" when the root carries data-theme="dark", else "light".
export function currentTheme(): Theme {
  return document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light'
}

/// Tells the Android shell's system bars the theme; nothing where that bridge is absent.
export function syncAndroidSystemBars(theme: Theme): void {
  try {
    window.lnStatusBar?.setDarkTheme(theme === 'dark')
  } catch {
    // The bars keep their colours; the page is unaffected.
  }
}

/// "#" and exactly six hexadecimal digits, either case.
export function isMdColorHex(value: unknown): value is string {
  return typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value)
}

/// Each colour key's default under the theme.
export function mdColorDefaults(theme: Theme): Record<string, string> {
  return Object.fromEntries(MD_COLOR_DEFS.map((def) => [def.key, def[theme]]))
}

/// The colour to show: a valid stored colour that differs from the light default (which counts as
/// "not customised"), else the theme's default.
export function resolveMdColor(def: MdColorDef, stored: string | undefined, theme: Theme): string {
  if (isMdColorHex(stored) && stored.toLowerCase() !== def.light.toLowerCase()) return stored
  return def[theme]
}

/// Sets every markdown colour variable inline on the root, resolved under the theme (default: the
/// theme on the page). Inline values win over both palettes of the style sheet.
export function applyMdColors(values: Readonly<Record<string, string | undefined>> = {}, theme: Theme = currentTheme()): void {
  const root = document.documentElement
  for (const def of MD_COLOR_DEFS) root.style.setProperty(def.cssVar, resolveMdColor(def, values[def.key], theme))
}

/// Puts the theme of the settings on the page and re-applies the colours of the same settings for it;
/// every theme change goes through here so the attribute, the meta colour, the mirror and the
/// colours never disagree.
export function applyTheme(settings: Readonly<Record<string, string | undefined>>): void {
  const theme: Theme = settings.app_theme === 'dark' ? 'dark' : 'light'
  const root = document.documentElement
  if (theme === 'dark') root.setAttribute('data-theme', 'dark')
  else root.removeAttribute('data-theme')
  document.querySelector('meta[name="theme-color"]')?.setAttribute('content', THEME_META_COLOR[theme])
  syncAndroidSystemBars(theme)
  try {
    localStorage.setItem(THEME_STORAGE_KEY, theme)
  } catch {
    // Without storage the boot starts light and the setting corrects it moments later.
  }
  applyMdColors(settings, theme)
}
