import { afterEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { getDb } from '../../data/db'
import { disconnectGoogle, getGoogleAccessToken, getGoogleConnection, GoogleAuthError, type GoogleTokens } from './googleAuth'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { callbackOf, useGoogleTestKit } from './testing/googleTestKit'

const t = useGoogleTestKit()

async function storedTokens(): Promise<GoogleTokens | null> {
  const text = (await getAppSettings()).google_tokens ?? ''
  return text ? (JSON.parse(text) as GoogleTokens) : null
}

async function setExpiry(msFromNow: number): Promise<void> {
  const tokens = (await storedTokens())!
  await updateAppSettings({ google_tokens: JSON.stringify({ ...tokens, expiresAt: Date.now() + msFromNow }) })
}

const tokenRequests = () => t.google.requests.filter((request) => request.path === '/token')
const grantsOf = (type: string) => tokenRequests().filter((request) => new URLSearchParams(request.body).get('grant_type') === type)

afterEach(() => vi.useRealTimers())

describe('connectGoogle', () => {
  it('signs in with PKCE through the loopback listener and keeps the tokens encrypted', async () => {
    await expect(t.connect()).resolves.toBe('me@example.com')

    const auth = new URL(t.opened[0])
    expect(auth.origin + auth.pathname).toBe('https://accounts.google.com/o/oauth2/v2/auth')
    expect([...auth.searchParams.keys()]).toEqual([
      'client_id', 'redirect_uri', 'response_type', 'scope', 'code_challenge', 'code_challenge_method', 'state', 'access_type', 'prompt',
    ])
    expect(auth.searchParams.get('redirect_uri')).toBe('http://127.0.0.1:41234')
    expect(auth.searchParams.get('scope')).toBe(
      'openid email https://www.googleapis.com/auth/gmail.modify https://www.googleapis.com/auth/calendar https://www.googleapis.com/auth/tasks',
    )
    expect(auth.searchParams.get('prompt')).toBe('select_account consent')
    // The listener is told the same state, so it ignores redirects that lack it.
    expect(t.listenerStates).toEqual([auth.searchParams.get('state')])
    expect(auth.searchParams.get('state')).toMatch(/^[A-Za-z0-9_-]{22}$/)

    expect(await getGoogleConnection()).toEqual({ connected: true, email: 'me@example.com' })
    const db = await getDb()
    const [row] = await db.select<{ value: string }>("SELECT value FROM app_settings WHERE key = 'google_tokens'")
    expect(row.value.startsWith('enc:v1:')).toBe(true)
    expect(row.value).not.toContain((await storedTokens())!.refreshToken)
  })

  it('ignores a callback with another state and takes the one with its own', async () => {
    t.browser = (url) => {
      t.kit.bridge.emitFromShell('oauth-loopback-callback', { code: 'forged', state: 'someone-else', error: null })
      t.kit.bridge.emitFromShell('oauth-loopback-callback', callbackOf(t.google.authorize(url)))
    }
    await expect(t.connect()).resolves.toBe('me@example.com')
    expect(grantsOf('authorization_code').map((request) => new URLSearchParams(request.body).get('code'))).not.toContain('forged')
  })

  it.each([
    ['the user refuses', (url: string) => callbackOf(t.google.authorize(url, 'deny')), '구글 계정 인증이 취소되었습니다.'],
    ['the listener times out', () => ({ code: null, state: null, error: 'timeout' }), '인증에 실패했습니다 (timeout)'],
  ])('stores nothing when %s', async (_, answer, message) => {
    t.browser = (url) => t.kit.bridge.emitFromShell('oauth-loopback-callback', answer(url))
    const failure = await t.connect().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(GoogleAuthError)
    expect((failure as Error).message).toBe(message)
    expect(await getGoogleConnection()).toEqual({ connected: false, email: '' })
  })

  it('reports an exchange answer without both tokens', async () => {
    t.google.failNextToken({ status: 400, body: { error: 'invalid_request', error_description: 'Missing code verifier' } })
    await expect(t.connect()).rejects.toThrow('토큰 발급에 실패했습니다 (Missing code verifier)')
    expect((await getAppSettings()).google_tokens).toBe('')
  })
})

describe('stored tokens', () => {
  it.each([
    ['broken JSON', '{'],
    ['no refresh token', JSON.stringify({ accessToken: 'a', refreshToken: '', expiresAt: 0, email: '' })],
  ])('read %s as not connected', async (_, text) => {
    await updateAppSettings({ google_tokens: text })
    expect(await getGoogleConnection()).toEqual({ connected: false, email: '' })
    await expect(getGoogleAccessToken()).rejects.toThrow('구글 계정이 연결되어 있지 않습니다.')
  })
})

describe('getGoogleAccessToken', () => {
  it.each([
    [61_000, 0],
    [59_000, 1],
  ])('with %i ms left refreshes %i times', async (left, refreshes) => {
    await t.connect()
    await setExpiry(left)
    const before = (await storedTokens())!
    const token = await getGoogleAccessToken()
    expect(grantsOf('refresh_token')).toHaveLength(refreshes)
    expect(token === before.accessToken).toBe(refreshes === 0)
  })

  it('shares one refresh among callers that need it at once, and keeps the first refresh token', async () => {
    await t.connect()
    await setExpiry(-1)
    const before = (await storedTokens())!
    const tokens = await Promise.all(Array.from({ length: 5 }, () => getGoogleAccessToken()))
    expect(grantsOf('refresh_token')).toHaveLength(1)
    expect(new Set(tokens).size).toBe(1)
    const after = (await storedTokens())!
    expect(after.refreshToken).toBe(before.refreshToken)
    expect(after.accessToken).toBe(tokens[0])
  })

  it('takes an hour when the answer names no lifetime and keeps the stored refresh token over a new one', async () => {
    await t.connect()
    await setExpiry(-1)
    const before = (await storedTokens())!
    t.google.failNextToken({ status: 200, body: { access_token: 'fresh', refresh_token: 'replacement' } })
    const now = Date.now()
    await expect(getGoogleAccessToken()).resolves.toBe('fresh')
    const after = (await storedTokens())!
    expect(after.refreshToken).toBe(before.refreshToken)
    expect(after.expiresAt - now).toBeGreaterThanOrEqual(3_600_000)
    expect(after.expiresAt - now).toBeLessThan(3_600_000 + 60_000)
  })

  it('forgets the tokens when the grant is gone, and keeps them on any other refusal', async () => {
    await t.connect()
    await setExpiry(-1)
    t.google.failNextToken({ status: 500, body: { error: 'backend_error' } })
    await expect(getGoogleAccessToken()).rejects.toThrow('구글 토큰 갱신 실패 (backend_error)')
    expect(await storedTokens()).not.toBeNull()

    t.google.failNextToken({ status: 400, body: { error: 'invalid_grant' } })
    const failure = await getGoogleAccessToken().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(GoogleAuthError)
    expect((failure as Error).message).toBe('구글 연동이 만료되었습니다. 설정에서 다시 연결하세요.')
    expect((await getAppSettings()).google_tokens).toBe('')
  })
})

describe('disconnectGoogle', () => {
  it('revokes the refresh token and clears the tokens', async () => {
    await t.connect()
    const { refreshToken } = (await storedTokens())!
    await disconnectGoogle()
    expect(t.google.revokedTokens).toEqual([refreshToken])
    expect(await getGoogleConnection()).toEqual({ connected: false, email: '' })
  })

  it('clears the tokens even when Google cannot be reached', async () => {
    await t.connect()
    await t.google.close()
    await disconnectGoogle()
    expect((await getAppSettings()).google_tokens).toBe('')
  })

  it('is not undone by a refresh that was in flight', async () => {
    await t.connect()
    await setExpiry(-1)
    const release = t.google.holdTokenAnswers()
    const refreshing = getGoogleAccessToken().catch((error: unknown) => error)
    await vi.waitFor(() => expect(grantsOf('refresh_token'), 'the refresh request reached Google').toHaveLength(1), { timeout: WAIT_LIMIT_MS })
    await disconnectGoogle()
    release()
    expect(await refreshing).toBeInstanceOf(GoogleAuthError)
    expect((await getAppSettings()).google_tokens).toBe('')
  })
})
