/// The settings as texts for the model: the whole current state, and the writable keys with their values.
import type { AppSettings } from '../../../data/settings/settingKeys'
import { displayValue, SETTING_TOOL_DEFS, type SettingToolDef } from './settingToolDefs'

const CONTEXT_HEAD =
  '아래가 이 앱의 현재 설정 전부다. 여기 없는 설정 항목이나 값을 지어내지 마라. ***로 끝나는 값은 보안상 마스킹된 비밀키다 — 원문은 알 수 없다고 답하라. [채팅 변경 가능] 표시가 없는 항목의 변경 요청에는 괄호의 설정 화면 위치를 안내하라.'

function settingLine(def: SettingToolDef, settings: AppSettings): string {
  let line = `- ${def.label}(${def.key}): ${displayValue(def, settings[def.key] ?? '')}`
  if (def.kind === 'enum') line += ` (가능한 값: ${def.options.map((option) => option || '빈 값').join(' | ')})`
  if (def.hint) line += ` — ${def.hint}`
  return line + (def.writable ? ' [채팅 변경 가능]' : ` (변경: ${def.settingsPath})`)
}

/// Every visible setting under its group, secrets masked, each marked writable or with its path.
export function buildSettingsContext(settings: AppSettings, defs: readonly SettingToolDef[] = SETTING_TOOL_DEFS): string {
  const lines = ['[현재 앱 설정]', CONTEXT_HEAD]
  let group = ''
  for (const def of defs) {
    if (def.group !== group) lines.push(`■ ${(group = def.group)}`)
    lines.push(settingLine(def, settings))
  }
  return lines.join('\n')
}

/// The writable keys with the exact values they take, for the update tool's description.
export function buildWritableCatalog(defs: readonly SettingToolDef[] = SETTING_TOOL_DEFS): string {
  const writable = defs.filter((def) => def.writable)
  const lines = writable
    .filter((def) => def.kind !== 'color')
    .map((def) => {
      const values = def.kind === 'bool' ? `"1"(켬) | "${def.offValue}"(끔)` : def.options.map((option) => `"${option}"`).join(' | ')
      return `${def.key} (${def.label}): ${values}${def.hint ? ` — ${def.hint}` : ''}`
    })
  const colors = writable.filter((def) => def.kind === 'color').map((def) => def.key)
  if (colors.length > 0) lines.push(`${colors.join(', ')} (마크다운 요소 색상): #rrggbb | ""(기본색)`)
  return lines.join('\n')
}
