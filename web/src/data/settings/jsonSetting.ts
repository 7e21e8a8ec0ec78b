/// Reading settings that keep JSON records, which the user's older builds or hand edits may have
/// left in any shape.
import { isJsonObject } from '../jsonFields'

/// The stored object; blank or unreadable text, or JSON that is not a plain object, gives null.
export function jsonRecord(text: string): Record<string, unknown> | null {
  if (!text.trim()) return null
  let parsed: unknown
  try {
    parsed = JSON.parse(text)
  } catch {
    return null
  }
  return isJsonObject(parsed) ? parsed : null
}

/// The object elements of the stored list; blank or unreadable text, or JSON that is not a list,
/// gives none.
export function jsonListRecords(text: string): Record<string, unknown>[] {
  let parsed: unknown
  try {
    parsed = text.trim() ? JSON.parse(text) : []
  } catch {
    return []
  }
  if (!Array.isArray(parsed)) return []
  return parsed.filter((element): element is Record<string, unknown> => typeof element === 'object' && element !== null)
}
