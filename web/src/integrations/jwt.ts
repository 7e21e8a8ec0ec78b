/// Reading the claims of a JSON Web Token whose signature someone else has checked.
import { base64UrlToString } from './base64Url'

/// The payload object of a JWT, or null when it has no such part or the part is not a JSON object.
export function decodeJwtPayload(token: string): Record<string, unknown> | null {
  const part = token.split('.')[1]
  if (!part) return null
  try {
    const payload: unknown = JSON.parse(base64UrlToString(part))
    return payload !== null && typeof payload === 'object' && !Array.isArray(payload) ? (payload as Record<string, unknown>) : null
  } catch {
    return null
  }
}
