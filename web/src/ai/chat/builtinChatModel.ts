/// The chat model of the built-in AI, which the maker's server chooses; refreshed before each turn.
import { appFetch } from '../../host/appFetch'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, getServerBase, updateAppSettings } from '../../data/settings/settingsStore'
import { isBuiltinActive, parseBuiltinCache } from '../builtin/builtinAi'
import { ensureQorToken } from '../../integrations/company/qorAccount'
import { ownProfileSettings } from '../profiles'

const CONNECT_TIMEOUT_MS = 3000

export interface ServerChatModel {
  model: string
  reasoning: string
}

/// The server's answer as {model, reasoning}, trimmed; null when it names no model text.
export function parseServerChatModel(body: unknown): ServerChatModel | null {
  if (typeof body !== 'object' || body === null) return null
  const { model, reasoning } = body as Record<string, unknown>
  if (typeof model !== 'string') return null
  const trimmed = model.trim()
  return { model: trimmed, reasoning: trimmed && typeof reasoning === 'string' ? reasoning.trim() : '' }
}

/// The cached bundle's JSON with the server's choice in its `chat` object, or null when the bundle
/// does not parse or already holds that choice.
export function mergeBuiltinChatModel(cache: string, choice: ServerChatModel): string | null {
  const bundle = parseBuiltinCache(cache)
  if (!bundle) return null
  if ((bundle.chat.model ?? '') === choice.model && (bundle.chat.reasoning ?? '') === choice.reasoning) return null
  const stored = JSON.parse(cache) as Record<string, Record<string, unknown>>
  const chat = { ...stored.chat }
  if (choice.model) {
    chat.model = choice.model
    chat.reasoning = choice.reasoning
  } else {
    delete chat.model
    delete chat.reasoning
  }
  return JSON.stringify({ ...stored, chat })
}

/// Asks the server for the built-in chat model while built-in AI serves the chat; never rejects.
export async function refreshBuiltinChatModel(): Promise<void> {
  try {
    const settings = await getAppSettings()
    if (!isBuiltinActive(settings) || ownProfileSettings(settings, 'chat').url) return
    const base = await getServerBase()
    const token = (await ensureQorToken()).trim()
    if (!base || !token) return
    const response = await appFetch(`${base}/api/ai-keys/chat-model`, {
      headers: { Accept: 'application/json', Authorization: `Bearer ${token}`, 'X-Qor-Token': `Bearer ${token}` },
      connectTimeout: CONNECT_TIMEOUT_MS,
    })
    if (!response.ok) return
    const choice = parseServerChatModel(await response.json())
    if (!choice) return
    const merged = mergeBuiltinChatModel(settings.ai_builtin_cache ?? '', choice)
    if (merged === null) return
    await updateAppSettings({ ai_builtin_cache: merged })
    dispatchSettingsChanged(['ai_builtin_cache'])
  } catch {
    // The built-in model stays as cached; the turn goes on with it.
  }
}
