/// The Google account: sign-in with PKCE through the loopback listener, the tokens in the secret
/// setting `google_tokens`, refresh shortly before expiry (one at a time) and disconnecting.
import { appFetch } from '../../host/appFetch'
import { IS_ANDROID, IS_IOS } from '../../data/runtime'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { openUrl } from '../../host/opener'
import { decodeJwtPayload } from '../jwt'
import { readTokenAnswer, type TokenAnswer } from '../tokenAnswer'
import { OauthLoopbackError, pkceChallenge, randomBase64Url, startOauthLoopback, waitForOauthCallback } from '../oauthLoopback'
import { invalidateCalendarCache } from './calendarCache'
import { GOOGLE_AUTH_ENDPOINT, GOOGLE_REVOKE_ENDPOINT, GOOGLE_SCOPES, GOOGLE_TOKEN_ENDPOINT, googleClient } from './googleConfig'
import { ServiceError } from '../../data/serviceError'

export interface GoogleTokens {
  accessToken: string
  /// From the first exchange; a refresh never replaces it.
  refreshToken: string
  /// Milliseconds since the epoch.
  expiresAt: number
  email: string
}

/// The Google connection is missing, refused or expired; the message is for the user.
export class GoogleAuthError extends ServiceError {
  override name = 'GoogleAuthError'
}

const TOKEN_CONNECT_TIMEOUT_MS = 15_000
const REVOKE_CONNECT_TIMEOUT_MS = 10_000
const REFRESH_AHEAD_MS = 60_000
const DEFAULT_LIFETIME_S = 3600

let refreshInFlight: Promise<string> | null = null
// Moves with every connect and disconnect, so that a refresh begun before one never writes its
// tokens after it (a disconnected account would otherwise come back).
let tokenGeneration = 0

const onPhone = () => IS_ANDROID || IS_IOS

function parseTokens(text: string): GoogleTokens | null {
  if (!text.trim()) return null
  try {
    const data = JSON.parse(text) as Partial<GoogleTokens> | null
    if (!data || typeof data.accessToken !== 'string' || typeof data.refreshToken !== 'string') return null
    if (!data.accessToken || !data.refreshToken) return null
    return {
      accessToken: data.accessToken,
      refreshToken: data.refreshToken,
      expiresAt: typeof data.expiresAt === 'number' ? data.expiresAt : 0,
      email: typeof data.email === 'string' ? data.email : '',
    }
  } catch {
    return null
  }
}

async function loadTokens(): Promise<GoogleTokens | null> {
  return parseTokens((await getAppSettings()).google_tokens ?? '')
}

async function storeTokens(tokens: GoogleTokens | null): Promise<void> {
  await updateAppSettings({ google_tokens: tokens ? JSON.stringify(tokens) : '' })
}

function answerReason(answer: TokenAnswer): string {
  return answer.error_description || answer.error || '알 수 없음'
}

function formBody(fields: [string, string][]): string {
  return new URLSearchParams(fields).toString()
}

async function tokenRequest(fields: [string, string][]): Promise<TokenAnswer> {
  const { clientId, clientSecret } = await googleClient()
  const response = await appFetch(GOOGLE_TOKEN_ENDPOINT, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: formBody([['client_id', clientId], ['client_secret', clientSecret], ...fields]),
    connectTimeout: TOKEN_CONNECT_TIMEOUT_MS,
  })
  return readTokenAnswer(response)
}

async function revoke(refreshToken: string): Promise<void> {
  try {
    await appFetch(GOOGLE_REVOKE_ENDPOINT, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: formBody([['token', refreshToken]]),
      connectTimeout: REVOKE_CONNECT_TIMEOUT_MS,
    })
  } catch {
    // The local tokens go all the same.
  }
}

const expiryFrom = (answer: TokenAnswer) => Date.now() + (answer.expires_in ?? DEFAULT_LIFETIME_S) * 1000

/// Whether valid tokens are stored, and the account's address. Never connected on a phone.
export async function getGoogleConnection(): Promise<{ connected: boolean; email: string }> {
  if (onPhone()) return { connected: false, email: '' }
  const tokens = await loadTokens()
  return { connected: tokens !== null, email: tokens?.email ?? '' }
}

/// Exchanges an authorisation code for tokens, stores them and gives the account's address.
export async function exchangeCode(code: string, verifier: string, redirectUri: string): Promise<string> {
  const answer = await tokenRequest([
    ['grant_type', 'authorization_code'],
    ['code', code],
    ['code_verifier', verifier],
    ['redirect_uri', redirectUri],
  ])
  if (!answer.access_token || !answer.refresh_token) throw new GoogleAuthError(`토큰 발급에 실패했습니다 (${answerReason(answer)})`)
  // The ID token comes straight from the token endpoint over TLS; its signature is not checked.
  const claims = answer.id_token ? decodeJwtPayload(answer.id_token) : null
  const email = typeof claims?.email === 'string' ? claims.email : ''
  tokenGeneration++
  await storeTokens({ accessToken: answer.access_token, refreshToken: answer.refresh_token, expiresAt: expiryFrom(answer), email })
  await invalidateCalendarCache()
  return email
}

/// Runs the sign-in in the system browser and gives the account's address (empty when Google
/// names none).
export async function connectGoogle(): Promise<string> {
  if (onPhone()) throw new GoogleAuthError('모바일 앱은 구글 연동을 지원하지 않습니다.')
  const { clientId } = await googleClient()
  if (!clientId) throw new GoogleAuthError('이 빌드에는 구글 연동 클라이언트가 설정되어 있지 않습니다.')
  const verifier = randomBase64Url(32)
  const state = randomBase64Url(16)
  const port = await startOauthLoopback(state)
  const redirectUri = `http://127.0.0.1:${port}`
  const callback = waitForOauthCallback(state).catch((error: unknown) => {
    if (!(error instanceof OauthLoopbackError)) throw error
    throw new GoogleAuthError(error.code === 'access_denied' ? '구글 계정 인증이 취소되었습니다.' : error.message)
  })
  const query = formBody([
    ['client_id', clientId],
    ['redirect_uri', redirectUri],
    ['response_type', 'code'],
    ['scope', GOOGLE_SCOPES.join(' ')],
    ['code_challenge', await pkceChallenge(verifier)],
    ['code_challenge_method', 'S256'],
    ['state', state],
    ['access_type', 'offline'],
    ['prompt', 'select_account consent'],
  ])
  // A browser that cannot be opened must not leave the wait's rejection unheard.
  callback.catch(() => undefined)
  await openUrl(`${GOOGLE_AUTH_ENDPOINT}?${query}`)
  return exchangeCode(await callback, verifier, redirectUri)
}

function refresh(): Promise<string> {
  if (refreshInFlight) return refreshInFlight
  const run = (async () => {
    const generation = tokenGeneration
    const tokens = await loadTokens()
    if (!tokens) throw new GoogleAuthError('구글 계정이 연결되어 있지 않습니다.')
    const answer = await tokenRequest([
      ['grant_type', 'refresh_token'],
      ['refresh_token', tokens.refreshToken],
    ])
    if (generation !== tokenGeneration) throw new GoogleAuthError('구글 계정이 연결되어 있지 않습니다.')
    if (!answer.access_token) {
      if (answer.error === 'invalid_grant') {
        tokenGeneration++
        await storeTokens(null)
        throw new GoogleAuthError('구글 연동이 만료되었습니다. 설정에서 다시 연결하세요.')
      }
      throw new Error(`구글 토큰 갱신 실패 (${answerReason(answer)})`)
    }
    await storeTokens({ ...tokens, accessToken: answer.access_token, expiresAt: expiryFrom(answer) })
    return answer.access_token
  })()
  refreshInFlight = run
  const clear = () => {
    if (refreshInFlight === run) refreshInFlight = null
  }
  run.then(clear, clear)
  return run
}

/// A valid access token: the stored one while it has more than a minute left (unless `force`),
/// else a refreshed one that every caller waiting at the same time shares.
export async function getGoogleAccessToken(force = false): Promise<string> {
  const tokens = await loadTokens()
  if (!tokens) throw new GoogleAuthError('구글 계정이 연결되어 있지 않습니다.')
  if (!force && Date.now() < tokens.expiresAt - REFRESH_AHEAD_MS) return tokens.accessToken
  return refresh()
}

/// Asks Google to withdraw the grant (failures ignored) and forgets the tokens.
export async function disconnectGoogle(): Promise<void> {
  tokenGeneration++
  const tokens = await loadTokens()
  if (tokens) await revoke(tokens.refreshToken)
  await storeTokens(null)
  await invalidateCalendarCache()
}

/// On a phone only: revokes and removes stored tokens, which that build cannot use.
export async function purgeGoogleTokensOnMobile(): Promise<void> {
  if (!onPhone()) return
  try {
    localStorage.removeItem('ln_google_oauth_pending')
  } catch {
    // Nothing depends on the mark.
  }
  const stored = (await getAppSettings()).google_tokens ?? ''
  if (!stored.trim()) return
  tokenGeneration++
  try {
    const refreshToken = (JSON.parse(stored) as { refreshToken?: unknown }).refreshToken
    if (typeof refreshToken === 'string' && refreshToken) await revoke(refreshToken)
  } catch {
    // A value that does not parse is cleared the same way.
  }
  await storeTokens(null)
  await invalidateCalendarCache()
}

export function resetGoogleAuthForTests(): void {
  refreshInFlight = null
  tokenGeneration = 0
}
