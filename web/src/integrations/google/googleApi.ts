/// The one client of Google's REST APIs: bearer token, one retry after a 401 with a forced
/// refresh, and failures as `GoogleApiError` with a message for the user.
import { appFetch } from '../../host/appFetch'
import { getGoogleAccessToken } from './googleAuth'
import { ServiceError } from '../../data/serviceError'

const API_CONNECT_TIMEOUT_MS = 15_000

/// A Google answer outside 200 to 299; `status` is the HTTP status.
export class GoogleApiError extends ServiceError {
  constructor(
    status: number,
    message: string,
  ) {
    super(message, status)
    this.name = 'GoogleApiError'
  }
}

export interface GoogleApiOptions {
  method?: 'GET' | 'POST' | 'PATCH' | 'DELETE'
  json?: unknown
}

function errorMessage(status: number, body: string): string {
  try {
    const message = (JSON.parse(body) as { error?: { message?: unknown } } | null)?.error?.message
    if (typeof message === 'string' && message) return message
  } catch {
    // Not JSON: the generic text below.
  }
  return `구글 API 오류 (HTTP ${status})`
}

/// The parsed JSON answer, or undefined for 204.
export async function googleApi<T = unknown>(url: string, options: GoogleApiOptions = {}, retried = false): Promise<T> {
  const token = await getGoogleAccessToken(retried)
  const headers: Record<string, string> = { Authorization: `Bearer ${token}` }
  if (options.json !== undefined) headers['Content-Type'] = 'application/json'
  const response = await appFetch(url, {
    method: options.method ?? 'GET',
    headers,
    body: options.json !== undefined ? JSON.stringify(options.json) : undefined,
    connectTimeout: API_CONNECT_TIMEOUT_MS,
  })
  if (response.status === 401 && !retried) return googleApi<T>(url, options, true)
  if (response.status < 200 || response.status > 299) throw new GoogleApiError(response.status, errorMessage(response.status, await response.text()))
  if (response.status === 204) return undefined as T
  return (await response.json()) as T
}

/// An id for a path segment. Ids may come from the model reading mail, so "." and ".." (which
/// would climb the path) are refused.
export function pathId(id: string): string {
  if (id === '.' || id === '..' || id === '') throw new GoogleApiError(400, `올바르지 않은 식별자입니다: '${id}'`)
  return encodeURIComponent(id)
}

/// A form-encoded query ("?" included) of the given fields, spaces as "+".
export function queryOf(fields: [string, string | number][]): string {
  return '?' + new URLSearchParams(fields.map(([key, value]) => [key, String(value)])).toString()
}
