import { describe, expect, it } from 'vitest'
import { getAppSettings } from '../data/settings/settingsStore'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../host/testing/reliabilityRuns'
import { getGoogleAccessToken } from './google/googleAuth'
import { callbackOf, useGoogleTestKit } from './google/testing/googleTestKit'
import { connectNotion, getNotionAccessToken } from './notion/notionAuth'
import { useNotionTestKit } from './notion/testing/notionTestKit'
import type { OAuthCallbackPayload } from './oauthLoopback'

/// One sign-in as the tests drive it, whichever service it is.
interface SignIn {
  connect(): Promise<unknown>
  /// The stored token setting, as text.
  stored(): Promise<string>
  refresh(): Promise<string>
  failNextToken(answer: { status: number; body: unknown }): void
  /// The codes the app exchanged at the token endpoint, in order.
  exchangedCodes(): string[]
  /// What the browser sends the listener, given the redirect the service made.
  browse(callbacks: (genuine: OAuthCallbackPayload) => OAuthCallbackPayload[]): void
}

// Token answers no sign-in may take a token from: bytes, pages, and JSON of the wrong shapes.
function garbageTokenAnswer(random: SeededRandom): { status: number; body: unknown } {
  const kinds: (() => unknown)[] = [
    () => Buffer.from(random.bytes(1 + random.int(64))),
    () => Buffer.from('<html><body>502 Bad Gateway</body></html>'),
    () => Buffer.from('{"access_token": "cut'),
    () => [{ access_token: 'in-a-list', refresh_token: 'r' }],
    () => 'access_token',
    () => null,
    () => ({ access_token: 1 + random.int(1000), refresh_token: { nested: true } }),
    () => ({ access_token: ['a'], refresh_token: 'r', expires_in: 'never' }),
    () => ({ access_token: '', refresh_token: '' }),
  ]
  return { status: random.pick([200, 200, 400, 500, 502]), body: random.pick(kinds)() }
}

const forgedCallback: OAuthCallbackPayload = { code: 'forged-code', state: 'someone-else', error: null }
const listenerTimeout: OAuthCallbackPayload = { code: null, state: null, error: 'timeout' }

function forgedSignInCases(signIn: () => SignIn, service: string): void {
  it('takes no token from a callback with a wrong state, a repeated callback or a garbled token answer', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(6, 3)
    const random = seededRandom(seed)
    const s = signIn()
    let accepted = 0

    s.browse(() => [forgedCallback, listenerTimeout])
    await expect(s.connect(), 'a wrong state is never taken').rejects.toThrow('인증에 실패했습니다 (timeout)')
    if ((await s.stored()) !== '' || s.exchangedCodes().includes('forged-code')) accepted++

    s.browse((genuine) => [genuine, genuine, { ...genuine, code: 'second-code' }])
    await s.connect()
    expect(s.exchangedCodes().filter((code) => code === 'second-code'), 'a repeated callback is not exchanged again').toEqual([])
    const connected = await s.stored()

    s.browse((genuine) => [genuine])
    for (let i = 0; i < runs; i++) {
      const answer = garbageTokenAnswer(random)
      s.failNextToken(answer)
      const outcome = await s.connect().then(() => 'connected', (error: unknown) => (error as Error).message)
      if (outcome === 'connected' || (await s.stored()) !== connected) accepted++
      expect(outcome, `${service} sign-in answered ${JSON.stringify(Buffer.isBuffer(answer.body) ? answer.body.toString() : answer.body).slice(0, 60)} (${run()})`).toMatch(/^토큰 발급에 실패했습니다 \(.+\)$/)
    }
    printFigure(`${service}_forged_sign_ins_accepted`, accepted, 'sign-ins')
    expect(accepted, run()).toBe(0)
  })

  it('keeps the stored tokens when a refresh is answered with garbage', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(4, 2)
    const random = seededRandom(seed + 1)
    const s = signIn()
    s.browse((genuine) => [genuine])
    await s.connect()
    const connected = await s.stored()
    for (let i = 0; i < runs; i++) {
      s.failNextToken(garbageTokenAnswer(random))
      await expect(s.refresh(), run()).rejects.toThrow(/토큰 갱신 실패|만료/)
      expect(await s.stored(), run()).toBe(connected)
    }
  })
}

const codesOf = (requests: { path: string; body: string }[]) =>
  requests
    .filter((request) => request.path === '/token')
    .map((request) => new URLSearchParams(request.body))
    .filter((form) => form.get('grant_type') === 'authorization_code')
    .map((form) => form.get('code') ?? '')

describe('Google sign-in with forged answers', () => {
  const t = useGoogleTestKit()
  forgedSignInCases(() => ({
    connect: () => t.connect(),
    stored: async () => (await getAppSettings()).google_tokens ?? '',
    refresh: () => getGoogleAccessToken(true),
    failNextToken: (answer) => t.google.failNextToken(answer),
    exchangedCodes: () => codesOf(t.google.requests),
    browse: (callbacks) => {
      t.browser = (url) => {
        for (const callback of callbacks(callbackOf(t.google.authorize(url)))) t.kit.bridge.emitFromShell('oauth-loopback-callback', callback)
      }
    },
  }), 'google')
})

describe('Notion sign-in with forged answers', () => {
  const t = useNotionTestKit()
  forgedSignInCases(() => ({
    connect: () => connectNotion(),
    stored: async () => (await getAppSettings()).notion_tokens ?? '',
    refresh: () => getNotionAccessToken(true),
    failNextToken: (answer) => t.notion.failNextToken(answer),
    exchangedCodes: () => codesOf(t.notion.requests),
    browse: (callbacks) => {
      t.browser = async (url) => {
        const genuine = callbackOf(await t.notion.visitAuthorize(url))
        for (const callback of callbacks(genuine)) t.kit.bridge.emitFromShell('oauth-loopback-callback', callback)
      }
    },
  }), 'notion')
})
