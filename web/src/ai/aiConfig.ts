/// The connection of an AI profile as the settings give it now; read afresh for every request.
import { getAppSettings } from '../data/settings/settingsStore'
import { hasBuiltinAi, overlayBuiltinAi } from './builtin/builtinAi'
import { isProfileConfigured, ownProfileSettings, resolveProfileConfig, type AiConfig, type AiProfile } from './profiles'

const NO_CONFIG: AiConfig = { endpoint: '', apiKey: '', model: '', reasoningEffort: '' }

/// The profile's connection (falling back to the other profile, built-in AI laid over); all "" when
/// none is set.
export async function resolveAiConfig(profile: AiProfile = 'utility'): Promise<AiConfig> {
  return resolveProfileConfig(overlayBuiltinAi(await getAppSettings()), profile) ?? NO_CONFIG
}

function isUsable(config: AiConfig): boolean {
  return config.endpoint !== '' && config.model !== ''
}

/// True when some profile can serve the features; ask before starting one.
export async function isAiConfigured(): Promise<boolean> {
  return isUsable(await resolveAiConfig('utility'))
}

/// The usable connection of the profile; throws the Korean "not configured" message otherwise.
export async function requireConfig(profile: AiProfile): Promise<AiConfig> {
  const config = await resolveAiConfig(profile)
  if (isUsable(config)) return config
  throw new Error(
    hasBuiltinAi()
      ? 'AI가 설정되지 않았습니다. 설정 > AI 설정에서 활성화 후 모델을 선택해주세요.'
      : 'AI가 설정되지 않았습니다. 설정 > AI 설정에서 서버 URL과 모델을 등록해주세요.',
  )
}

/// True when the user's own utility profile, built-in AI laid over, names a server and a model (no
/// fallback to the chat profile); false on any error. Optional summaries run only then.
export async function isUtilityConfigured(): Promise<boolean> {
  try {
    return isProfileConfigured(ownProfileSettings(overlayBuiltinAi(await getAppSettings()), 'utility'))
  } catch {
    return false
  }
}
