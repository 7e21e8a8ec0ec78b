/// The page half of a browser sign-in with a loopback redirect: PKCE and state values, the shell's
/// one-shot listener on 127.0.0.1 and the wait for its "oauth-loopback-callback" event.
import { invoke, listen } from '../host'
import { bytesToBase64Url } from './base64Url'
import { ServiceError } from '../data/serviceError'

export { bytesToBase64Url }

export const OAUTH_CALLBACK_EVENT = 'oauth-loopback-callback'
export const OAUTH_WAIT_MS = 300_000

/// What the shell's listener hands over; "timeout" in `error` when it gave up.
export interface OAuthCallbackPayload {
  code: string | null
  state: string | null
  error: string | null
}

/// A sign-in that ended without a code; `code` is "timeout", "access_denied", the service's error or "unknown".
export class OauthLoopbackError extends ServiceError {
  constructor(
    message: string,
    readonly code: string,
  ) {
    super(message)
    this.name = 'OauthLoopbackError'
  }
}

/// n bytes from the platform's cryptographic source, as base64url text.
export function randomBase64Url(n: number): string {
  return bytesToBase64Url(crypto.getRandomValues(new Uint8Array(n)))
}

/// The S256 challenge of a PKCE verifier.
export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier))
  return bytesToBase64Url(new Uint8Array(digest))
}

/// Starts the shell's listener and gives its port. The listener answers only the redirect that
/// carries `state`, so another local process cannot end the sign-in with a code of its own.
export function startOauthLoopback(state: string): Promise<number> {
  return invoke<number>('oauth_loopback_start', { state })
}

/// Resolves to the code of the redirect that carries `state`; rejects with `OauthLoopbackError` on a
/// refusal, the listener's time-out or after 300 s without an answer. Start it before the browser opens.
export function waitForOauthCallback(state: string): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    let settled = false
    let stop: (() => void) | null = null
    const finish = (settle: () => void) => {
      if (settled) return
      settled = true
      clearTimeout(timer)
      stop?.()
      settle()
    }
    const timer = setTimeout(
      () => finish(() => reject(new OauthLoopbackError('인증 응답 대기가 시간 초과되었습니다. 다시 시도하세요.', 'timeout'))),
      OAUTH_WAIT_MS,
    )
    listen<OAuthCallbackPayload>(OAUTH_CALLBACK_EVENT, ({ payload }) => {
      if (payload.error !== 'timeout' && payload.state !== state) return
      finish(() => {
        if (payload.code) resolve(payload.code)
        else if (payload.error === 'access_denied') reject(new OauthLoopbackError('계정 인증이 취소되었습니다.', 'access_denied'))
        else reject(new OauthLoopbackError(`인증에 실패했습니다 (${payload.error ?? '알 수 없음'})`, payload.error ?? 'unknown'))
      })
    }).then(
      (unlisten) => {
        if (settled) unlisten()
        else stop = unlisten
      },
      (error: unknown) => finish(() => reject(error)),
    )
  })
}
