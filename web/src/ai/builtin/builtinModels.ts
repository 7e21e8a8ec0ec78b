/// The default models of the built-in AI: picked from the built-in servers' lists where the user
/// chose none.
import { listServerModels } from '../models'
import { ownProfileSettings, type AiProfile, type BuiltinConnection } from '../profiles'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { builtinProfileConn } from './builtinAi'

/// Preferred models: exact ids tried in order, then ids and names that match a token of every group.
export interface ModelPreference {
  exact: readonly string[]
  groups: readonly (readonly string[])[]
}

export const UTIL_MODEL_PREF: ModelPreference = { exact: ['google/gemma-4-26b-a4b-it', 'gemma-4-26b-a4b-it'], groups: [['gemma'], ['26b']] }
export const CHAT_MODEL_PREF: ModelPreference = { exact: ['spacexai/grok-4.6'], groups: [['grok'], ['4.6', '4-6']] }

const PROFILE_MODEL_KEY: Record<AiProfile, string> = { utility: 'ai_util_model', chat: 'ai_chat_model' }

/// The preferred model of the list in the list's own spelling, or "".
export function pickDefaultModel(models: readonly { id: string; name: string }[], preference: ModelPreference): string {
  for (const exact of preference.exact) {
    const hit = models.find((model) => model.id.toLowerCase() === exact)
    if (hit) return hit.id
  }
  const candidates = models.filter((model) => {
    const haystack = `${model.id} ${model.name}`.toLowerCase()
    return preference.groups.every((group) => group.some((token) => haystack.includes(token)))
  })
  return (candidates.find((model) => !model.id.includes(':')) ?? candidates[0])?.id ?? ''
}

/// Writes a picked model into each profile that has neither its own server nor its own model, one
/// listing per distinct server and key, and announces the written keys. Never fails.
export async function autoSelectBuiltinModels(): Promise<void> {
  try {
    const settings = await getAppSettings()
    const wanted: { profile: AiProfile; conn: BuiltinConnection }[] = []
    for (const profile of ['utility', 'chat'] as const) {
      const mine = ownProfileSettings(settings, profile)
      const conn = builtinProfileConn(settings, profile)
      if (mine.url || mine.model || !conn) continue
      if (profile === 'chat' && conn.model) continue
      wanted.push({ profile, conn })
    }
    if (wanted.length === 0) return
    const listings = new Map<string, Promise<{ id: string; name: string }[] | null>>()
    const values: Record<string, string> = {}
    for (const { profile, conn } of wanted) {
      const listingKey = JSON.stringify([conn.url, conn.key])
      if (!listings.has(listingKey)) listings.set(listingKey, listServerModels(conn.url, conn.key).catch(() => null))
      const models = await listings.get(listingKey)!
      const picked = models ? pickDefaultModel(models, profile === 'chat' ? CHAT_MODEL_PREF : UTIL_MODEL_PREF) : ''
      if (picked) values[PROFILE_MODEL_KEY[profile]] = picked
    }
    const keys = Object.keys(values)
    if (keys.length === 0) return
    await updateAppSettings(values)
    dispatchSettingsChanged(keys)
  } catch {
    // The user can still choose the models by hand.
  }
}
