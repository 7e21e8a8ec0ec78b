/// The company login token: a compact JWT read without checking its signature.

/// Claims shown as times on the integration page.
export const TIME_CLAIMS: ReadonlySet<string> = new Set(['exp', 'iat', 'nbf', 'auth_time'])

export type JwtPayload = Record<string, unknown>

const BEARER = /^bearer\s+/i

/// The payload object of the token's second segment, or null for anything malformed.
export function decodeJwtPayload(token: string): JwtPayload | null {
  const segments = token.trim().replace(BEARER, '').split('.')
  if (segments.length < 2 || !segments[1]) return null
  try {
    let base64 = segments[1].replace(/-/g, '+').replace(/_/g, '/')
    while (base64.length % 4 !== 0) base64 += '='
    const binary = atob(base64)
    const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0))
    const parsed: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes))
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as JwtPayload) : null
  } catch {
    return null
  }
}

/// True once `exp` (seconds) is reached; a payload without a numeric `exp` never expires.
export function isJwtExpired(payload: JwtPayload, nowMs: number = Date.now()): boolean {
  const exp = payload.exp
  if (typeof exp !== 'number' || !Number.isFinite(exp)) return false
  return exp * 1000 <= nowMs
}

/// The `Authorization` value of the token: "Bearer " in front unless it already has it.
export function bearerHeader(token: string): string {
  const trimmed = token.trim()
  return /^bearer\s/i.test(trimmed) ? trimmed : `Bearer ${trimmed}`
}

/// A claim as the integration page shows it: times with their local date, strings as they are,
/// anything else as JSON.
export function formatClaimValue(name: string, value: unknown): string {
  if (TIME_CLAIMS.has(name) && typeof value === 'number' && Number.isFinite(value)) {
    return `${value} (${new Date(value * 1000).toLocaleString()})`
  }
  if (typeof value === 'string') return value
  return JSON.stringify(value) ?? String(value)
}

/// True when the token decodes and has not expired.
export function isUsableToken(token: string, nowMs: number = Date.now()): boolean {
  const payload = decodeJwtPayload(token)
  return payload !== null && !isJwtExpired(payload, nowMs)
}
