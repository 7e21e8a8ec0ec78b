/// The Notion account: dynamic client registration, sign-in with PKCE through the loopback listener,
/// the tokens in the secret setting `notion_tokens`, refresh (one at a time) and disconnecting.
import { appFetch } from '../../host/appFetch'
import { IS_ANDROID, IS_IOS } from '../../data/runtime'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { openUrl } from '../../host/opener'
import { readJsonObject, readTokenAnswer, type TokenAnswer } from '../tokenAnswer'
import { OauthLoopbackError, pkceChallenge, randomBase64Url, startOauthLoopback, waitForOauthCallback } from '../oauthLoopback'
import { AUTH_URL, CLIENT_NAME, REGISTER_URL, REVOKE_URL, TOKEN_URL } from './notionConfig'
import { ServiceError } from '../../data/serviceError'

export interface NotionTokens {
  accessToken: string
  /// Empty when the token answer had none; then the access token never expires locally.
  refreshToken: string
  /// Milliseconds since the epoch.
  expiresAt: number
  clientId: string
  workspaceName: string
}

/// The Notion connection is missing, expired, replaced or could not be made; the message is for the user.
export class NotionAuthError extends ServiceError {
  override name = 'NotionAuthError'
}

const DEFAULT_EXPIRES_SEC = 3600
const NEVER_EXPIRES = Number.MAX_SAFE_INTEGER
const REFRESH_AHEAD_MS = 60_000
const CONNECT_TIMEOUT_MS = 15_000
const REVOKE_CONNECT_TIMEOUT_MS = 10_000
const EXPIRED = '노션 연동이 만료되었습니다. 다시 연결하세요.'

// Moves with every connect and disconnect: work begun before one never stores tokens after it.
let authGeneration = 0
let refreshing: Promise<string> | null = null

const isMobileOs = () => IS_ANDROID || IS_IOS

function parseTokens(text: string): NotionTokens | null {
  try {
    const data = JSON.parse(text) as Partial<NotionTokens> | null
    if (!data || typeof data !== 'object') return null
    if (typeof data.accessToken !== 'string' || !data.accessToken || typeof data.clientId !== 'string' || !data.clientId) return null
    return {
      accessToken: data.accessToken,
      refreshToken: typeof data.refreshToken === 'string' ? data.refreshToken : '',
      expiresAt: typeof data.expiresAt === 'number' ? data.expiresAt : 0,
      clientId: data.clientId,
      workspaceName: typeof data.workspaceName === 'string' ? data.workspaceName : '',
    }
  } catch {
    return null
  }
}

async function loadTokens(): Promise<NotionTokens | null> {
  if (isMobileOs()) return null
  return parseTokens((await getAppSettings()).notion_tokens ?? '')
}

async function saveTokens(tokens: NotionTokens): Promise<void> {
  await updateAppSettings({ notion_tokens: JSON.stringify(tokens) })
}

async function clearTokens(): Promise<void> {
  await updateAppSettings({ notion_tokens: '' })
}

async function registerClient(redirectUri: string): Promise<string> {
  const response = await appFetch(REGISTER_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      client_name: CLIENT_NAME,
      redirect_uris: [redirectUri],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
      token_endpoint_auth_method: 'none',
    }),
    connectTimeout: CONNECT_TIMEOUT_MS,
  })
  const answer = await readJsonObject(response)
  if (!response.ok || typeof answer.client_id !== 'string' || !answer.client_id) {
    const detail = typeof answer.error === 'string' && answer.error ? answer.error : String(response.status)
    throw new NotionAuthError(`노션 클라이언트 등록에 실패했습니다 (${detail})`)
  }
  return answer.client_id
}

async function requestToken(clientId: string, fields: [string, string][]): Promise<TokenAnswer> {
  const response = await appFetch(TOKEN_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams([['client_id', clientId], ...fields]).toString(),
    connectTimeout: CONNECT_TIMEOUT_MS,
  })
  return readTokenAnswer(response)
}

const answerDetail = (answer: TokenAnswer) => answer.error_description || answer.error || '알 수 없음'
const lifetimeMs = (answer: TokenAnswer) => (answer.expires_in ?? DEFAULT_EXPIRES_SEC) * 1000

/// Whether a valid token record is stored, and its workspace's name. Never connected on a phone.
export async function getNotionConnection(): Promise<{ connected: boolean; workspaceName: string }> {
  const tokens = await loadTokens()
  return { connected: tokens !== null, workspaceName: tokens?.workspaceName ?? '' }
}

/// Registers a fresh client, runs the sign-in in the system browser and stores the tokens; gives the
/// workspace name of the token answer (empty when it had none). A connect or disconnect begun
/// meanwhile wins: this one then stores nothing and fails.
export async function connectNotion(): Promise<string> {
  if (isMobileOs()) throw new NotionAuthError('모바일 앱은 노션 연동을 지원하지 않습니다.')
  const generation = ++authGeneration
  refreshing = null
  const verifier = randomBase64Url(32)
  const state = randomBase64Url(16)
  const port = await startOauthLoopback(state)
  const redirectUri = `http://127.0.0.1:${port}/callback`
  const clientId = await registerClient(redirectUri)
  const callback = waitForOauthCallback(state).catch((error: unknown) => {
    if (!(error instanceof OauthLoopbackError)) throw error
    throw new NotionAuthError(error.code === 'access_denied' ? '노션 인증이 취소되었습니다.' : error.message)
  })
  // A browser that cannot be opened must not leave the wait's rejection unheard.
  callback.catch(() => undefined)
  const query = new URLSearchParams([
    ['client_id', clientId],
    ['redirect_uri', redirectUri],
    ['response_type', 'code'],
    ['scope', 'default'],
    ['code_challenge', await pkceChallenge(verifier)],
    ['code_challenge_method', 'S256'],
    ['state', state],
  ])
  await openUrl(`${AUTH_URL}?${query.toString()}`)
  const code = await callback
  const answer = await requestToken(clientId, [
    ['grant_type', 'authorization_code'],
    ['code', code],
    ['code_verifier', verifier],
    ['redirect_uri', redirectUri],
  ])
  if (!answer.access_token) throw new NotionAuthError(`토큰 발급에 실패했습니다 (${answerDetail(answer)})`)
  const tokens: NotionTokens = {
    accessToken: answer.access_token,
    refreshToken: answer.refresh_token ?? '',
    expiresAt: answer.refresh_token ? Date.now() + lifetimeMs(answer) : NEVER_EXPIRES,
    clientId,
    workspaceName: answer.workspace_name ?? '',
  }
  if (generation !== authGeneration) throw new NotionAuthError('노션 연결이 변경되어 인증을 중단했습니다.')
  await saveTokens(tokens)
  return tokens.workspaceName
}

function refreshAccessToken(tokens: NotionTokens): Promise<string> {
  if (refreshing) return refreshing
  const generation = authGeneration
  const run = (async () => {
    if (!tokens.refreshToken) {
      await clearTokens()
      throw new NotionAuthError(EXPIRED)
    }
    const answer = await requestToken(tokens.clientId, [
      ['grant_type', 'refresh_token'],
      ['refresh_token', tokens.refreshToken],
    ])
    if (generation !== authGeneration) throw new NotionAuthError('노션 연결이 변경되어 토큰 갱신을 중단했습니다.')
    if (!answer.access_token) {
      if (answer.error === 'invalid_grant' || answer.error === 'invalid_client') {
        await clearTokens()
        throw new NotionAuthError(EXPIRED)
      }
      throw new Error(`노션 토큰 갱신 실패 (${answerDetail(answer)})`)
    }
    await saveTokens({
      accessToken: answer.access_token,
      refreshToken: answer.refresh_token || tokens.refreshToken,
      expiresAt: Date.now() + lifetimeMs(answer),
      clientId: tokens.clientId,
      workspaceName: answer.workspace_name || tokens.workspaceName,
    })
    return answer.access_token
  })()
  refreshing = run
  const settle = () => {
    if (refreshing === run) refreshing = null
  }
  run.then(settle, settle)
  return run
}

/// A valid access token: the stored one while it has more than a minute left (unless `force`),
/// else a refreshed one that every caller waiting at the same time shares. Throws `NotionAuthError`
/// when there is no connection or it expired.
export async function getNotionAccessToken(force = false): Promise<string> {
  const generation = authGeneration
  const tokens = await loadTokens()
  if (generation !== authGeneration) throw new NotionAuthError('노션 연결이 변경되었습니다.')
  if (!tokens) throw new NotionAuthError('노션 계정이 연결되어 있지 않습니다.')
  if (!force && Date.now() < tokens.expiresAt - REFRESH_AHEAD_MS) return tokens.accessToken
  return refreshAccessToken(tokens)
}

/// Forgets the connection and asks Notion to revoke its token; network failures are ignored.
export async function disconnectNotion(): Promise<void> {
  authGeneration++
  refreshing = null
  const tokens = await loadTokens()
  await clearTokens()
  if (!tokens) return
  try {
    await appFetch(REVOKE_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams([
        ['client_id', tokens.clientId],
        ['token', tokens.refreshToken || tokens.accessToken],
      ]).toString(),
      connectTimeout: REVOKE_CONNECT_TIMEOUT_MS,
    })
  } catch {
    // The local connection is gone all the same.
  }
}

/// Stores a workspace name learnt after the connect, unless the connection changed meanwhile.
export async function saveNotionWorkspaceName(name: string): Promise<void> {
  const generation = authGeneration
  const tokens = await loadTokens()
  if (!tokens || generation !== authGeneration) return
  await saveTokens({ ...tokens, workspaceName: name })
}

export function resetNotionAuthForTests(): void {
  authGeneration = 0
  refreshing = null
}
