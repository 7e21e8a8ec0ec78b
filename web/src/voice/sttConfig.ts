/// Which key and transcription model a recording starts with, from the speech settings.
import type { AppSettings } from '../data/settings/settingKeys'
import { getAppSettings } from '../data/settings/settingsStore'
import { resolveSttApiKey } from '../ai/builtin/builtinAi'

/// Live transcription: interim text while the user speaks.
export const LIVE_RT_MODEL = 'gpt-live-transcribe'
/// Turn transcription: each utterance at once when it ends, at about a quarter of the cost.
export const TURN_RT_MODEL = 'gpt-transcribe'

export type SttMode = 'live' | 'turn'

export interface SttStartConfig {
  apiKey: string
  mode: SttMode
  model: string
}

/// "live" only for a stored "live"; any other value is turn transcription.
export function sttModeOf(settings: AppSettings): SttMode {
  return settings.stt_mode === 'live' ? 'live' : 'turn'
}

/// The key and model for the next recording; the key is "" when none resolves.
export async function getSttStartConfig(): Promise<SttStartConfig> {
  const settings = await getAppSettings()
  const mode = sttModeOf(settings)
  return { apiKey: resolveSttApiKey(settings), mode, model: mode === 'live' ? LIVE_RT_MODEL : TURN_RT_MODEL }
}

/// True when a speech key resolves, so voice memos and dictation can be offered.
export async function isSttConfigured(): Promise<boolean> {
  return resolveSttApiKey(await getAppSettings()) !== ''
}
