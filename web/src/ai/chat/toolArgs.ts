/// Readers of the arguments a model wrote, which come as whatever JSON type it chose.

/// Text trimmed, a number or boolean as text, anything else "".
export function argString(args: Record<string, unknown>, key: string): string {
  const value = args[key]
  if (typeof value === 'string') return value.trim()
  if (typeof value === 'number' || typeof value === 'boolean') return String(value)
  return ''
}

/// A finite number, or the text read as one; null otherwise.
export function argNumber(args: Record<string, unknown>, key: string): number | null {
  const value = args[key]
  if (typeof value === 'number' && Number.isFinite(value)) return value
  const text = argString(args, key)
  if (!text) return null
  const parsed = Number(text)
  return Number.isFinite(parsed) ? parsed : null
}

/// True for the boolean true or the text "true", which some models write instead.
export function argFlag(args: Record<string, unknown>, key: string): boolean {
  return args[key] === true || args[key] === 'true'
}
