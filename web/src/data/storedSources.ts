/// The search cards' `sources` column, kept as JSON text in the database and as a list in the vault.
/// The stored `sources` text as a list; anything that is not a JSON list gives an empty list.
export function storedSourcesList(stored: unknown): unknown[] {
  if (Array.isArray(stored)) return stored
  if (typeof stored !== 'string') return []
  try {
    const parsed: unknown = JSON.parse(stored)
    return Array.isArray(parsed) ? parsed : []
  } catch {
    return []
  }
}
