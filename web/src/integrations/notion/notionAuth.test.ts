import { afterEach, describe, expect, it, vi } from 'vitest'
import { getDb } from '../../data/db'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { connectNotion, disconnectNotion, getNotionAccessToken, getNotionConnection, NotionAuthError, saveNotionWorkspaceName, type NotionTokens } from './notionAuth'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { useNotionTestKit } from './testing/notionTestKit'

const t = useNotionTestKit()

async function storedTokens(): Promise<NotionTokens | null> {
  const text = (await getAppSettings()).notion_tokens ?? ''
  return text ? (JSON.parse(text) as NotionTokens) : null
}

async function setExpiry(msFromNow: number): Promise<void> {
  await updateAppSettings({ notion_tokens: JSON.stringify({ ...(await storedTokens())!, expiresAt: Date.now() + msFromNow }) })
}

const tokenForms = () => t.notion.requests.filter((request) => request.path === '/token').map((request) => new URLSearchParams(request.body))
const grants = (type: string) => tokenForms().filter((form) => form.get('grant_type') === type)

afterEach(() => vi.useRealTimers())

describe('connectNotion', () => {
  it('registers a public client, signs in with PKCE on the loopback address and keeps the tokens encrypted', async () => {
    await expect(connectNotion()).resolves.toBe('오르베인 팀')

    const [registration] = t.notion.requests.filter((request) => request.path === '/register')
    expect(JSON.parse(registration.body)).toEqual({
      client_name: 'Orvane Note',
      redirect_uris: ['http://127.0.0.1:41235/callback'],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
      token_endpoint_auth_method: 'none',
    })
    expect(Object.keys(JSON.parse(registration.body))).toEqual(['client_name', 'redirect_uris', 'grant_types', 'response_types', 'token_endpoint_auth_method'])
    const auth = new URL(t.opened[0])
    expect(auth.origin + auth.pathname).toBe('https://mcp.notion.com/authorize')
    expect([...auth.searchParams.keys()]).toEqual(['client_id', 'redirect_uri', 'response_type', 'scope', 'code_challenge', 'code_challenge_method', 'state'])
    expect(auth.searchParams.get('scope')).toBe('default')
    expect(auth.searchParams.get('state')).toMatch(/^[A-Za-z0-9_-]{22}$/)
    expect([...grants('authorization_code')[0].keys()]).toEqual(['client_id', 'grant_type', 'code', 'code_verifier', 'redirect_uri'])

    const tokens = (await storedTokens())!
    expect(Object.keys(tokens)).toEqual(['accessToken', 'refreshToken', 'expiresAt', 'clientId', 'workspaceName'])
    expect(tokens.clientId).toBe(t.notion.clients[0])
    expect(tokens.expiresAt).toBeGreaterThan(Date.now() + 3_500_000)
    expect(await getNotionConnection()).toEqual({ connected: true, workspaceName: '오르베인 팀' })
    const [row] = await (await getDb()).select<{ value: string }>("SELECT value FROM app_settings WHERE key = 'notion_tokens'")
    expect(row.value.startsWith('enc:v1:')).toBe(true)
    expect(row.value).not.toContain(tokens.refreshToken)
  })

  it('registers afresh on every connect and keeps only the later tokens', async () => {
    await connectNotion()
    await connectNotion()
    expect(t.notion.clients).toHaveLength(2)
    expect((await storedTokens())!.clientId).toBe(t.notion.clients[1])
  })

  it.each([
    ['the user refuses', 'deny' as const, null, '노션 인증이 취소되었습니다.'],
    ['the token answer has no access token', 'grant' as const, { status: 400, body: { error: 'invalid_request', error_description: 'Missing verifier' } }, '토큰 발급에 실패했습니다 (Missing verifier)'],
    ['the token answer is not JSON', 'grant' as const, { status: 502, body: undefined }, '토큰 발급에 실패했습니다 (알 수 없음)'],
  ])('stores nothing when %s', async (_, outcome, tokenFailure, message) => {
    if (tokenFailure) t.notion.failNextToken(tokenFailure)
    t.browser = async (url) => {
      const query = new URL(await t.notion.visitAuthorize(url, outcome)).searchParams
      t.kit.bridge.emitFromShell('oauth-loopback-callback', { code: query.get('code'), state: query.get('state'), error: query.get('error') })
    }
    const failure = await connectNotion().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(NotionAuthError)
    expect((failure as Error).message).toBe(message)
    expect(await getNotionConnection()).toEqual({ connected: false, workspaceName: '' })
  })

  it.each([
    [{ status: 400, body: { error: 'invalid_redirect_uri' } }, '노션 클라이언트 등록에 실패했습니다 (invalid_redirect_uri)'],
    [{ status: 200, body: {} }, '노션 클라이언트 등록에 실패했습니다 (200)'],
    [{ status: 503, body: 'busy' }, '노션 클라이언트 등록에 실패했습니다 (503)'],
  ])('reports a refused registration %j without opening the browser', async (refusal, message) => {
    t.notion.registrationRefusal = refusal
    await expect(connectNotion()).rejects.toThrow(new NotionAuthError(message))
    expect(t.opened).toEqual([])
  })

  it('drops the tokens of a sign-in that a disconnect overtook while the consent page was open', async () => {
    t.browser = async (url) => {
      await disconnectNotion()
      const query = new URL(await t.notion.visitAuthorize(url)).searchParams
      t.kit.bridge.emitFromShell('oauth-loopback-callback', { code: query.get('code'), state: query.get('state'), error: null })
    }
    await expect(connectNotion()).rejects.toThrow('노션 연결이 변경되어 인증을 중단했습니다.')
    expect(grants('authorization_code')).toHaveLength(1)
    expect(await storedTokens()).toBeNull()
  })

  it('stores an access token without refresh token as never expiring', async () => {
    t.notion.withoutRefreshToken = true
    await connectNotion()
    expect((await storedTokens())!).toMatchObject({ refreshToken: '', expiresAt: 9007199254740991 })
    const token = await getNotionAccessToken()
    expect(token).toBe(t.notion.issuedAccessTokens.at(-1))
    await expect(getNotionAccessToken(true)).rejects.toThrow(new NotionAuthError('노션 연동이 만료되었습니다. 다시 연결하세요.'))
    expect(await getNotionConnection()).toEqual({ connected: false, workspaceName: '' })
    expect(grants('refresh_token')).toHaveLength(0)
  })
})

describe('stored tokens', () => {
  it.each([
    ['text that is not JSON', 'not json'],
    ['an empty object', '{}'],
    ['a record without client id', JSON.stringify({ accessToken: 'a', refreshToken: 'r', expiresAt: 0, clientId: '', workspaceName: '' })],
  ])('read %s as not connected and leave it as it is', async (_, text) => {
    await updateAppSettings({ notion_tokens: text })
    expect(await getNotionConnection()).toEqual({ connected: false, workspaceName: '' })
    await expect(getNotionAccessToken()).rejects.toThrow('노션 계정이 연결되어 있지 않습니다.')
    expect((await getAppSettings()).notion_tokens).toBe(text)
  })
})

describe('getNotionAccessToken', () => {
  it.each([
    [61_000, 0],
    [59_000, 1],
  ])('with %i ms left refreshes %i times', async (left, refreshes) => {
    await connectNotion()
    await setExpiry(left)
    const before = (await storedTokens())!
    const token = await getNotionAccessToken()
    expect(grants('refresh_token')).toHaveLength(refreshes)
    expect(token === before.accessToken).toBe(refreshes === 0)
  })

  it('shares one refresh among callers, keeping the refresh token and the name the answer lacks', async () => {
    await connectNotion()
    await setExpiry(-1)
    const before = (await storedTokens())!
    const tokens = await Promise.all(Array.from({ length: 4 }, () => getNotionAccessToken()))
    expect(grants('refresh_token')).toHaveLength(1)
    expect(grants('refresh_token')[0].get('client_id')).toBe(before.clientId)
    expect(new Set(tokens).size).toBe(1)
    expect((await storedTokens())!).toMatchObject({ accessToken: tokens[0], refreshToken: before.refreshToken, workspaceName: '오르베인 팀', clientId: before.clientId })
  })

  it.each([
    ['invalid_grant', true],
    ['invalid_client', true],
    ['server_error', false],
  ])('a refresh refused with %s clears the connection: %s', async (error, clears) => {
    await connectNotion()
    t.notion.failNextToken({ status: 400, body: { error } })
    const failure = (await getNotionAccessToken(true).catch((caught: unknown) => caught)) as Error
    if (clears) {
      expect(failure).toEqual(new NotionAuthError('노션 연동이 만료되었습니다. 다시 연결하세요.'))
      expect(await storedTokens()).toBeNull()
    } else {
      expect(failure).not.toBeInstanceOf(NotionAuthError)
      expect(failure.message).toBe(`노션 토큰 갱신 실패 (${error})`)
      expect(await storedTokens()).not.toBeNull()
    }
  })

  it('stores nothing from a refresh that a connect overtook', async () => {
    await connectNotion()
    const release = t.notion.holdTokenAnswers()
    const refreshed = getNotionAccessToken(true)
    await vi.waitFor(() => expect(grants('refresh_token')).toHaveLength(1), { timeout: WAIT_LIMIT_MS })
    const reconnected = connectNotion()
    release()
    await expect(refreshed).rejects.toThrow('노션 연결이 변경되어 토큰 갱신을 중단했습니다.')
    await reconnected
    expect((await storedTokens())!.clientId).toBe(t.notion.clients[1])
  })
})

describe('disconnectNotion', () => {
  it('clears the tokens and revokes the refresh token on the token path', async () => {
    await connectNotion()
    const tokens = (await storedTokens())!
    await disconnectNotion()
    expect(await getNotionConnection()).toEqual({ connected: false, workspaceName: '' })
    const revocation = tokenForms().at(-1)!
    expect([...revocation.entries()]).toEqual([
      ['client_id', tokens.clientId],
      ['token', tokens.refreshToken],
    ])
    expect(t.notion.revokedTokens).toEqual([tokens.refreshToken])
  })

  it('succeeds while the service cannot be reached', async () => {
    await connectNotion()
    await t.notion.close()
    await expect(disconnectNotion()).resolves.toBeUndefined()
    expect(await storedTokens()).toBeNull()
  })
})

it('saveNotionWorkspaceName replaces the name of a stored connection only', async () => {
  await saveNotionWorkspaceName('없음')
  expect(await storedTokens()).toBeNull()
  await connectNotion()
  await saveNotionWorkspaceName('새 이름')
  expect(await getNotionConnection()).toEqual({ connected: true, workspaceName: '새 이름' })
})
