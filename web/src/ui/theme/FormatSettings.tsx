/// Theme choice, the ten markdown colours with picker and hex field, a preview and "기본값 복원".
import { useEffect, useRef, useState } from 'react'
import { MD_COLOR_DEFS, type MdColorDef } from '../../data/settings/settingKeys'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { errorText } from '../../data/errorText'
import { createSaveBatch, type SaveBatch } from './saveBatch'
import {
  applyMdColors,
  applyTheme,
  currentTheme,
  isMdColorHex,
  mdColorDefaults,
  resolveMdColor,
  type Theme,
} from './theme'
import { useSettingsReload } from './useSettingsReload'

/// Quiet period after the last colour change before the changed keys are written together.
export const FORMAT_SAVE_DELAY_MS = 300

const THEME_CHOICES: readonly [Theme, string][] = [
  ['light', '라이트'],
  ['dark', '다크'],
]

function sameColor(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase()
}

function isThemeDefault(def: MdColorDef, color: string): boolean {
  return sameColor(color, def.light) || sameColor(color, def.dark)
}

export function FormatSettings() {
  const [theme, setTheme] = useState<Theme>(currentTheme)
  const [colors, setColors] = useState<Record<string, string>>(() => mdColorDefaults(currentTheme()))
  const [drafts, setDrafts] = useState<Record<string, string>>({})
  const [error, setError] = useState('')
  const batchRef = useRef<SaveBatch | null>(null)
  batchRef.current ??= createSaveBatch(updateAppSettings, FORMAT_SAVE_DELAY_MS, (failure) => setError(errorText(failure)))
  const batch = batchRef.current

  // The theme shown is the one on the page, which the setting may not have reached yet.
  const changedHere = useSettingsReload(
    (settings) => {
      const shown = currentTheme()
      setTheme(shown)
      setColors(Object.fromEntries(MD_COLOR_DEFS.map((def) => [def.key, resolveMdColor(def, settings[def.key], shown)])))
    },
    (failure) => setError(errorText(failure)),
  )

  useEffect(() => () => void batch.flush(), [batch])

  function takeColor(key: string, color: string) {
    changedHere()
    const next = { ...colors, [key]: color }
    setColors(next)
    setError('')
    applyMdColors(next, theme)
    batch.queue({ [key]: color })
  }

  function typeHex(key: string, text: string) {
    setDrafts({ ...drafts, [key]: text })
    if (isMdColorHex(text)) takeColor(key, text)
  }

  function leaveHex(key: string) {
    const rest = { ...drafts }
    delete rest[key]
    setDrafts(rest)
  }

  function switchTheme(next: Theme) {
    if (next === theme) return
    changedHere()
    const nextDefaults = mdColorDefaults(next)
    const nextColors = { ...colors }
    // Colours that only followed the old theme follow the new one, in the store too: "" there means
    // "the theme's default", so a default-coloured value left behind cannot come back after a restart.
    const followTheme: Record<string, string> = {}
    for (const def of MD_COLOR_DEFS) {
      if (!isThemeDefault(def, colors[def.key])) continue
      nextColors[def.key] = nextDefaults[def.key]
      followTheme[def.key] = ''
    }
    setTheme(next)
    setColors(nextColors)
    setError('')
    applyTheme({ ...nextColors, app_theme: next })
    void batch.flush({ ...followTheme, app_theme: next })
  }

  function restoreDefaults() {
    changedHere()
    const defaults = mdColorDefaults(theme)
    setColors(defaults)
    setDrafts({})
    setError('')
    applyMdColors(defaults, theme)
    batch.queue(Object.fromEntries(MD_COLOR_DEFS.map((def) => [def.key, ''])))
  }

  return (
    <div className="theme-creator">
      <div className="theme-creator-mode task-settings-provider" role="radiogroup" aria-label="테마">
        <span className="theme-color-label">테마</span>
        {THEME_CHOICES.map(([value, label]) => (
          <label key={value}>
            <input type="radio" name="app-theme" value={value} checked={theme === value} onChange={() => switchTheme(value)} />
            {label}
          </label>
        ))}
      </div>
      <div className="theme-creator-colors">
        {MD_COLOR_DEFS.map((def) => (
          <div className="theme-color-row" key={def.key}>
            <label className="theme-color-label" htmlFor={`md-color-${def.key}`}>
              {def.label}
            </label>
            <div className="theme-color-picker">
              <input
                id={`md-color-${def.key}`}
                type="color"
                value={colors[def.key].toLowerCase()}
                onChange={(event) => takeColor(def.key, event.target.value)}
              />
              <input
                type="text"
                aria-label={def.label}
                spellCheck={false}
                value={drafts[def.key] ?? colors[def.key]}
                onChange={(event) => typeHex(def.key, event.target.value)}
                onBlur={() => leaveHex(def.key)}
              />
            </div>
          </div>
        ))}
      </div>
      <div className="theme-creator-preview">
        <div className="theme-creator-preview-label">미리보기</div>
        <div className="md-body">
          <h1>제목 1</h1>
          <h2>제목 2</h2>
          <h3>제목 3</h3>
          <h4>제목 4</h4>
          <p>
            일반 텍스트와 <strong>굵게</strong>, <em>기울임</em>, <code>인라인 코드</code>
          </p>
          <pre>
            <code>코드블럭</code>
          </pre>
          <blockquote>
            <p>인용문</p>
          </blockquote>
          <hr />
        </div>
      </div>
      {error && <div className="task-settings-error">{error}</div>}
      <div className="theme-creator-actions">
        <button type="button" className="soft-btn" onClick={restoreDefaults}>
          기본값 복원
        </button>
      </div>
    </div>
  )
}
