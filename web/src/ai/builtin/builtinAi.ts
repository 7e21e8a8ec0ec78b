/// The built-in AI key bundle that the company login activates, and what the AI reads of it: the
/// overlay of the two profiles and the keys of web search, embeddings and speech.
import { applyBuiltinOverlay, type AiProfile, type BuiltinConnection, type BuiltinProfiles } from '../profiles'
import { IS_MOBILE } from '../../data/runtime'
import type { AppSettings } from '../../data/settings/settingKeys'
import { builtinServerUrl } from '../../data/settings/settingsStore'
import { trimmedText } from '../../data/jsonFields'

export interface BuiltinAiBundle extends BuiltinProfiles {
  braveKey: string
  openaiKey: string
  sttKey: string
}

function connectionOf(value: unknown, withModel: boolean): BuiltinConnection | null {
  if (typeof value !== 'object' || value === null) return null
  const fields = value as Record<string, unknown>
  const url = trimmedText(fields.url)
  const key = trimmedText(fields.key)
  if (!url || !key) return null
  const model = withModel ? trimmedText(fields.model) : ''
  return model ? { url, key, model, reasoning: trimmedText(fields.reasoning) } : { url, key }
}

// The many readers of the settings share the parse of the one stored text.
let cachedConfig: { text: string; bundle: BuiltinAiBundle | null } | null = null

/// The bundle cached in `ai_builtin_cache`, or null when the text is empty, not JSON, or lacks a key
/// or a profile's URL and key.
export function parseBuiltinCache(cache: string): BuiltinAiBundle | null {
  if (cachedConfig?.text !== cache) cachedConfig = { text: cache, bundle: parseBundle(cache) }
  return cachedConfig.bundle
}

function parseBundle(cache: string): BuiltinAiBundle | null {
  let parsed: unknown
  try {
    parsed = JSON.parse(cache)
  } catch {
    return null
  }
  if (typeof parsed !== 'object' || parsed === null) return null
  const fields = parsed as Record<string, unknown>
  const util = connectionOf(fields.util, false)
  const chat = connectionOf(fields.chat, true)
  const braveKey = trimmedText(fields.braveKey)
  const openaiKey = trimmedText(fields.openaiKey)
  const sttKey = trimmedText(fields.sttKey)
  if (!util || !chat || !braveKey || !openaiKey || !sttKey) return null
  return { braveKey, openaiKey, sttKey, util, chat }
}

/// True when built-in AI can be offered: on the mobile builds, or when the build names its server.
export function hasBuiltinAi(): boolean {
  return IS_MOBILE || builtinServerUrl() !== ''
}

function activeBundle(settings: AppSettings): BuiltinAiBundle | null {
  if (!hasBuiltinAi() || settings.ai_builtin_active !== '1') return null
  return parseBuiltinCache(settings.ai_builtin_cache ?? '')
}

/// True while built-in AI is switched on and its cached bundle parses; never throws.
export function isBuiltinActive(settings: AppSettings): boolean {
  return activeBundle(settings) !== null
}

/// The settings with the bundle laid over empty profiles while built-in AI is active, else unchanged.
export function overlayBuiltinAi(settings: AppSettings): AppSettings {
  const bundle = activeBundle(settings)
  return bundle ? applyBuiltinOverlay(settings, bundle) : settings
}

/// The built-in connection of the profile while built-in AI is active, else null.
export function builtinProfileConn(settings: AppSettings, profile: AiProfile): BuiltinConnection | null {
  const bundle = activeBundle(settings)
  if (!bundle) return null
  return profile === 'chat' ? bundle.chat : bundle.util
}

function own(settings: AppSettings, key: string): string {
  return (settings[key] ?? '').trim()
}

/// The web-search key: the user's own, else the bundle's while active.
export function resolveBraveApiKey(settings: AppSettings): string {
  return own(settings, 'brave_search_api_key') || (activeBundle(settings)?.braveKey ?? '')
}

/// The embeddings and image key: the user's own OpenAI key, else the bundle's while active.
export function resolveEmbeddingApiKey(settings: AppSettings): string {
  return own(settings, 'task_openai_api_key') || (activeBundle(settings)?.openaiKey ?? '')
}

/// The speech key: the OpenAI key unless the user turned that off, then the own speech key, then
/// the bundle's while active.
export function resolveSttApiKey(settings: AppSettings): string {
  const searchKey = (settings.stt_use_search_key ?? '1') !== '0' ? own(settings, 'task_openai_api_key') : ''
  return searchKey || own(settings, 'stt_api_key') || (activeBundle(settings)?.sttKey ?? '')
}
