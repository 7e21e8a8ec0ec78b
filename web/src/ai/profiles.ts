/// The two AI profiles: their settings, the legacy fallback, resolution and the built-in overlay.
import type { AppSettings } from '../data/settings/settingKeys'
import { normalizeChatEndpoint } from './endpoints'

/// "utility" serves every feature; "chat" serves the chat agent.
export type AiProfile = 'utility' | 'chat'

export interface ProfileSettings {
  url: string
  apiKey: string
  model: string
  reasoning: string
}

/// The connection every request uses; all four are "" when no profile could be resolved.
export interface AiConfig {
  endpoint: string
  apiKey: string
  model: string
  reasoningEffort: string
}

/// A built-in connection of one profile (the chat one may name its model).
export interface BuiltinConnection {
  url: string
  key: string
  model?: string
  reasoning?: string
}

/// The parts of the built-in AI key bundle the profiles read.
export interface BuiltinProfiles {
  util: BuiltinConnection
  chat: BuiltinConnection
}

/// The settings keys of one profile.
export interface ProfileKeys {
  url: string
  key: string
  model: string
  reasoning: string
}

export const PROFILE_KEYS: Readonly<Record<AiProfile, ProfileKeys>> = {
  utility: { url: 'ai_util_api_url', key: 'ai_util_api_key', model: 'ai_util_model', reasoning: 'ai_util_reasoning' },
  chat: { url: 'ai_chat_api_url', key: 'ai_chat_api_key', model: 'ai_chat_model', reasoning: 'ai_chat_reasoning' },
}

const LEGACY_KEYS = ['gemma4_api_url', 'gemma4_api_key', 'gemma4_model', 'ai_provider', 'openrouter_api_key', 'openrouter_model', 'openrouter_reasoning']

function read(settings: AppSettings, key: string): string {
  return (settings[key] ?? '').trim()
}

function profileOf(settings: AppSettings, keys: ProfileKeys): ProfileSettings {
  return { url: read(settings, keys.url), apiKey: read(settings, keys.key), model: read(settings, keys.model), reasoning: read(settings, keys.reasoning) }
}

/// True when the profile names a server and a model; the key may be empty (local servers need none).
export function isProfileConfigured(profile: ProfileSettings): boolean {
  return profile.url !== '' && profile.model !== ''
}

/// The profile's own settings, trimmed; the utility profile falls back to the older single-profile
/// settings unless those were OpenRouter's.
export function ownProfileSettings(settings: AppSettings, profile: AiProfile): ProfileSettings {
  const own = profileOf(settings, PROFILE_KEYS[profile])
  if (profile === 'chat' || isProfileConfigured(own) || read(settings, 'ai_provider') === 'openrouter') return own
  const legacy = { url: read(settings, 'gemma4_api_url'), apiKey: read(settings, 'gemma4_api_key'), model: read(settings, 'gemma4_model'), reasoning: '' }
  return isProfileConfigured(legacy) ? legacy : own
}

/// The keys to blank when the user resets the profile; the utility reset also clears the legacy keys.
export function profileResetKeys(profile: AiProfile): string[] {
  const keys = PROFILE_KEYS[profile]
  const own = [keys.url, keys.key, keys.model, keys.reasoning]
  return profile === 'utility' ? [...own, ...LEGACY_KEYS] : own
}

/// A copy of the settings with each profile that has no address of its own filled from the bundle;
/// a profile with its own address keeps all of its settings.
export function applyBuiltinOverlay(settings: AppSettings, bundle: BuiltinProfiles): AppSettings {
  const next = { ...settings }
  if (!ownProfileSettings(settings, 'utility').url) {
    next.ai_util_api_url = bundle.util.url
    next.ai_util_api_key = bundle.util.key
  }
  if (!ownProfileSettings(settings, 'chat').url) {
    next.ai_chat_api_url = bundle.chat.url
    next.ai_chat_api_key = bundle.chat.key
    if (bundle.chat.model) {
      next.ai_chat_model = bundle.chat.model
      next.ai_chat_reasoning = bundle.chat.reasoning ?? ''
    }
  }
  return next
}

/// The connection of the profile, else of the other profile, else null; never throws.
export function resolveProfileConfig(settings: AppSettings, profile: AiProfile): AiConfig | null {
  const own = ownProfileSettings(settings, profile)
  const chosen = isProfileConfigured(own) ? own : ownProfileSettings(settings, profile === 'chat' ? 'utility' : 'chat')
  if (!isProfileConfigured(chosen)) return null
  return { endpoint: normalizeChatEndpoint(chosen.url), apiKey: chosen.apiKey, model: chosen.model, reasoningEffort: chosen.reasoning }
}
