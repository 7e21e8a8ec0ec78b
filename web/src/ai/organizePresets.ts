/// The user's own instructions for the AI note organiser, kept as a JSON list in `organize_presets`.
import { jsonListRecords } from '../data/settings/jsonSetting'
import { trimmedText } from '../data/jsonFields'

export interface OrganizePreset {
  id: string
  title: string
  instruction: string
}

/// A fresh preset id: a random UUID where the platform gives one.
export function newPresetId(): string {
  try {
    return crypto.randomUUID()
  } catch {
    return `p${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`
  }
}


/// The presets of the setting; entries without a title or an instruction are skipped, never reported,
/// and an entry without an id gets a new one.
export function parseOrganizePresets(text: string): OrganizePreset[] {
  const presets: OrganizePreset[] = []
  for (const { id, title, instruction } of jsonListRecords(text)) {
    const cleanTitle = trimmedText(title)
    const cleanInstruction = trimmedText(instruction)
    if (!cleanTitle || !cleanInstruction) continue
    presets.push({ id: typeof id === 'string' && id ? id : newPresetId(), title: cleanTitle, instruction: cleanInstruction })
  }
  return presets
}

/// The setting's text for the presets.
export function serializeOrganizePresets(presets: readonly OrganizePreset[]): string {
  return JSON.stringify(presets.map(({ id, title, instruction }) => ({ id, title, instruction })))
}
