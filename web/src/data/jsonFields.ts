/// Readers of the members of JSON that comes from outside (service answers, stored settings, front
/// matter): each gives a plain value for whatever shape the member has.

/// True for a plain object (not null, not a list).
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/// A member as text: texts as they are, numbers and flags spelled out, null or absent as "".
export function fieldText(value: unknown): string {
  if (value === undefined || value === null) return ''
  return typeof value === 'string' ? value : String(value)
}

/// A member's text, trimmed; anything but a text reads as "".
export function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}

/// A member as a number: finite numbers and texts of one; anything else 0.
export function fieldNumber(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN
  return Number.isFinite(number) ? number : 0
}
