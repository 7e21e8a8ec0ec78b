/// Changes the chat asks for: each checked with a Korean reason for a refusal, the accepted ones
/// stored together, then the theme and sync follow and the rest of the page is told.
import { errorText } from '../../../data/errorText'
import { dispatchSettingsChanged } from '../../../data/settings/settingsEvents'
import type { AppSettings } from '../../../data/settings/settingKeys'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { chatAppServices } from '../appServices'
import { displayValue, normalizeBool, SETTING_TOOL_DEFS, type SettingToolDef } from './settingToolDefs'
import { fieldText } from '../../../data/jsonFields'

export interface SettingChangeRequest {
  key: unknown
  value: unknown
}

export interface AcceptedSettingChange {
  key: string
  label: string
  from: string
  to: string
  value: string
}

export interface RejectedSettingChange {
  key: string
  reason: string
}

const COLOR = /^#[0-9a-fA-F]{6}$/

// The value to store, or null when the kind does not take it.
function newValue(def: SettingToolDef, value: string): string | null {
  if (def.kind === 'bool') return normalizeBool(value, def.offValue)
  const trimmed = value.trim()
  if (def.kind === 'color') return trimmed === '' || COLOR.test(trimmed) ? trimmed : null
  if (def.kind === 'enum') return def.options.includes(trimmed) ? trimmed : null
  return null
}

/// The refusal to switch sync on without a server and keys, else null.
export function canEnableSync(settings: AppSettings, defs: readonly SettingToolDef[] = SETTING_TOOL_DEFS): string | null {
  if ((settings.sync_server_url ?? '').trim() && (settings.sync_keys ?? '').trim()) return null
  const path = defs.find((def) => def.key === 'sync_enabled')?.settingsPath ?? ''
  return `동기화 서버·패스키가 아직 등록되지 않았습니다. ${path}에서 먼저 등록해 주세요.`
}

/// Splits the requests into accepted changes and refusals with their reasons, in request order.
export function validateSettingsChanges(
  settings: AppSettings,
  changes: readonly SettingChangeRequest[],
  defs: readonly SettingToolDef[] = SETTING_TOOL_DEFS,
): { valid: AcceptedSettingChange[]; rejected: RejectedSettingChange[] } {
  const valid: AcceptedSettingChange[] = []
  const rejected: RejectedSettingChange[] = []
  for (const change of changes) {
    const key = fieldText(change.key).trim()
    const value = fieldText(change.value)
    const def = defs.find((candidate) => candidate.key === key)
    const reject = (reason: string) => rejected.push({ key: key || '(없음)', reason })
    if (!def) {
      reject('알 수 없는 설정 항목입니다.')
      continue
    }
    if (!def.writable) {
      reject(`${def.label}은(는) 보안상 채팅으로 변경할 수 없습니다. ${def.settingsPath}에서 변경해 주세요.`)
      continue
    }
    const next = newValue(def, value)
    const current = settings[key] ?? ''
    if (next === null) reject(`${def.label}에 쓸 수 없는 값입니다: "${value}"`)
    else if (next === current) reject(`${def.label}은(는) 이미 그 값으로 설정되어 있습니다.`)
    else if (key === 'sync_enabled' && next === '1' && canEnableSync(settings, defs)) reject(canEnableSync(settings, defs)!)
    else valid.push({ key, label: def.label, from: displayValue(def, current), to: displayValue(def, next), value: next })
  }
  return { valid, rejected }
}

/// How sync is switched; the engine is loaded only when sync changes.
export interface SyncSwitch {
  startSync(): Promise<void>
  stopSync(): Promise<void>
}

const loadSyncEngine = (): Promise<SyncSwitch> => import('../../../data/sync/syncEngine')

/// Stores the changes in one update, re-applies the theme, starts or stops sync and announces the
/// keys. Gives the problems met after storing; a failing store throws.
export async function applySettingsChanges(valid: readonly AcceptedSettingChange[], loadSync: () => Promise<SyncSwitch> = loadSyncEngine): Promise<string[]> {
  const warnings: string[] = []
  const settings = await updateAppSettings(Object.fromEntries(valid.map((change) => [change.key, change.value])))
  const keys = valid.map((change) => change.key)
  if (keys.some((key) => key === 'app_theme' || key.startsWith('md_'))) {
    try {
      chatAppServices.current.applyTheme(settings)
    } catch (error) {
      warnings.push(`테마 적용 중 오류: ${errorText(error)}`)
    }
  }
  const sync = valid.find((change) => change.key === 'sync_enabled')
  if (sync) {
    const starting = sync.value === '1'
    try {
      const engine = await loadSync()
      await (starting ? engine.startSync() : engine.stopSync())
    } catch (error) {
      warnings.push(`${starting ? '동기화 시작 중 오류' : '동기화 중지 중 오류'}: ${errorText(error)}`)
    }
  }
  dispatchSettingsChanged(keys)
  return warnings
}
