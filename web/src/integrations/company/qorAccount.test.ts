import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { answerLogin, makeJwt, MAKER_HOST, QORS_LOGIN_HOST, startFakeCompanyLogin, startFakeMakerServer, type FakeCompanyLogin, type FakeMakerServer } from '@fakes/fakeCompany'
import { startFakeServer, type FakeServer } from '@fakes/fakeServer'
import { PROTECTED_PREFIX, getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { installTestKit, type TestKit } from '../../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import {
  ensureQorToken,
  getSavedQorCredentials,
  hasQorCredentials,
  logoutQor,
  persistQorLogin,
  restoreQorLogin,
} from './qorAccount'
import { qorLogin, QorLoginRejectedError } from './qorLogin'

let kit: TestKit
let login: FakeCompanyLogin
let maker: FakeMakerServer
let http: FakeHttp

const EXPIRED = makeJwt({ sub: 'kim', exp: 1_000 })
const BUILTIN_ON = { ai_builtin_active: '1', ai_builtin_cache: '{"bundle":true}' }

async function redirect(loginOrigin: string) {
  http = installFakeHttp(kit.bridge, { [`https://${QORS_LOGIN_HOST}`]: loginOrigin, [`https://${MAKER_HOST}`]: maker.server.origin })
}

/// A closed port of 127.0.0.1, which fails like an offline network.
async function offlineOrigin(): Promise<string> {
  const closed = await startFakeServer()
  await closed.close()
  return closed.origin
}

const storedRow = (key: string) =>
  (kit.sql.database().prepare('SELECT value FROM app_settings WHERE key = ?').get(key) as { value: string } | undefined)?.value ?? ''

beforeEach(async () => {
  kit = installTestKit()
  kit.bridge.handle('plugin:app|version', () => '1.5.2')
  login = await startFakeCompanyLogin()
  login.accounts.set('lumora/kim', 'pw 1')
  maker = await startFakeMakerServer({ bundle: {} })
  await redirect(login.server.origin)
})

afterEach(async () => {
  kit.dispose()
  await login.server.close()
  await maker.server.close()
})

describe('qorLogin', () => {
  let answers: FakeServer
  beforeEach(async () => {
    answers = await startFakeServer()
    await redirect(answers.origin)
  })
  afterEach(() => answers.close())

  it('posts the three values as JSON and gives the token', async () => {
    answers.on('POST', '/api/v1/login/idCheck', { status: 200, body: JSON.stringify({ resultCode: '200', resultData: { Authorization: 'tok' } }) })
    await expect(qorLogin('lumora', 'kim', ' pw ')).resolves.toBe('tok')
    const sent = answers.requests[0]
    expect(JSON.parse(sent.body.toString())).toEqual({ qorComCd: 'lumora', qorComId: 'kim', qorComPass: ' pw ' })
    expect([sent.headers.accept, sent.headers['content-type']]).toEqual(['application/json', 'application/json'])
    expect(http.requests[0].connectTimeout).toBe(10_000)
  })

  it.each([
    ['a refusal with the server message', 200, { resultCode: '401', message: ' 비밀번호 오류 ' }, true, '비밀번호 오류'],
    ['"200" without a token', 200, { resultCode: '200', resultData: {} }, true, '로그인에 실패했습니다 (HTTP 200)'],
    ['a numeric result code 200', 200, { resultCode: 200, resultData: { Authorization: 'tok' } }, true, '로그인에 실패했습니다 (HTTP 200)'],
    ['an answer that is not JSON', 502, '<html>bad gateway</html>', false, '로그인에 실패했습니다 (HTTP 502)'],
    ['JSON without a result code', 500, { message: '점검 중' }, false, '점검 중'],
  ])('fails on %s', async (_, status, body, rejected, message) => {
    answers.on('POST', '/api/v1/login/idCheck', { status, body: typeof body === 'string' ? body : JSON.stringify(body) })
    const failure = await qorLogin('lumora', 'kim', 'pw').catch((error: Error) => error)
    expect([failure instanceof QorLoginRejectedError, (failure as Error).message]).toEqual([rejected, message])
  })

  it('fails without a connection', async () => {
    await redirect(await offlineOrigin())
    await expect(qorLogin('lumora', 'kim', 'pw')).rejects.toThrow(/^로그인 서버에 연결할 수 없습니다\.$/)
  })
})

describe('a stored login', () => {
  it('keeps the credential key and the password protected at rest, and reports the login', async () => {
    const token = await qorLogin('lumora', 'kim', 'pw 1')
    await persistQorLogin('lumora', 'kim', token, 'pw 1')
    const settings = await getAppSettings()
    expect([settings.qor_auth_token, settings.qor_company_id, settings.qor_login_id]).toEqual([token, 'lumora', 'kim'])
    for (const key of ['qor_cred_key', 'qor_saved_password', 'qor_auth_token']) expect(storedRow(key).startsWith(PROTECTED_PREFIX)).toBe(true)
    expect(storedRow('qor_cred_key')).not.toContain(settings.qor_cred_key)
    await expect(getSavedQorCredentials()).resolves.toEqual({ companyId: 'lumora', id: 'kim', password: 'pw 1' })

    await vi.waitFor(() => expect(maker.reports()).toHaveLength(1), WAIT_LIMIT_MS)
    expect(maker.reports()[0]).toEqual({ userId: 'kim', companyId: 'lumora', source: 'login', platform: 'Linux', appVersion: '1.5.2' })
    const headers = maker.server.requests[0].headers
    expect([headers.authorization, headers['x-qor-token']]).toEqual([`Bearer ${token}`, `Bearer ${token}`])
  })

  it('reuses the credential key of earlier saves', async () => {
    await persistQorLogin('lumora', 'kim', 'tok', 'pw 1')
    const first = (await getAppSettings()).qor_cred_key
    await persistQorLogin('lumora', 'kim', 'tok', 'pw 2')
    expect((await getAppSettings()).qor_cred_key).toBe(first)
    expect((await getSavedQorCredentials())?.password).toBe('pw 2')
  })
})

describe('ensureQorToken', () => {
  beforeEach(() => persistQorLogin('lumora', 'kim', EXPIRED, 'pw 1'))

  it('makes one login for ten callers that find the token expired, and stores the new token', async () => {
    const tokens = await Promise.all(Array.from({ length: 10 }, () => ensureQorToken()))
    expect(login.logins()).toHaveLength(1)
    expect(new Set(tokens).size).toBe(1)
    expect(tokens[0]).not.toBe(EXPIRED)
    expect((await getAppSettings()).qor_auth_token).toBe(tokens[0])
    // A valid token is handed out without another login.
    await expect(ensureQorToken()).resolves.toBe(tokens[0])
    expect(login.logins()).toHaveLength(1)
  })

  it.each([
    ['a refusal clears the saved credentials', 'refused', false],
    ['a broken answer keeps them for the next try', 'broken', true],
    ['no connection keeps them for the next try', 'offline', true],
  ])('%s', async (_, failure, kept) => {
    if (failure === 'refused') login.accounts.set('lumora/kim', 'changed')
    if (failure === 'broken') login.mode = 'broken'
    if (failure === 'offline') await redirect(await offlineOrigin())
    await expect(ensureQorToken()).resolves.toBe('')
    await expect(hasQorCredentials()).resolves.toBe(kept)
  })

  it('clears credentials whose password no longer decrypts', async () => {
    await updateAppSettings({ qor_cred_key: btoa('x'.repeat(32)) })
    await expect(ensureQorToken()).resolves.toBe('')
    await expect(hasQorCredentials()).resolves.toBe(false)
    expect(login.logins()).toHaveLength(0)
  })
})

describe('restoreQorLogin', () => {
  const account = (settings: Record<string, string>) => ({
    token: settings.qor_auth_token,
    company: settings.qor_company_id,
    id: settings.qor_login_id,
    builtin: settings.ai_builtin_active,
  })

  it('gives a valid stored token as it is, with "사용자" for a missing id', async () => {
    const valid = makeJwt({ exp: 4_000_000_000 })
    await updateAppSettings({ qor_auth_token: valid })
    await expect(restoreQorLogin()).resolves.toEqual({ id: '사용자', token: valid })
    expect(login.logins()).toHaveLength(0)
  })

  it.each([
    ['renews a spent token with the saved credentials', 'ok', 'renewed', { company: 'lumora', id: 'kim', builtin: '1' }],
    ['signs out when the server refuses', 'refused', null, { token: '', company: 'lumora', id: 'kim', builtin: '' }],
    ['keeps the login and the built-in AI when the server gives no answer', 'offline', EXPIRED, { token: EXPIRED, company: 'lumora', id: 'kim', builtin: '1' }],
  ])('%s', async (_, server, shown, after) => {
    await persistQorLogin('lumora', 'kim', EXPIRED, 'pw 1')
    await updateAppSettings(BUILTIN_ON)
    if (server === 'refused') login.accounts.set('lumora/kim', 'changed')
    if (server === 'offline') await redirect(await offlineOrigin())
    const restored = await restoreQorLogin()
    const settings = await getAppSettings()
    if (shown === 'renewed') expect(restored).toEqual({ id: 'kim', token: settings.qor_auth_token })
    else expect(restored).toEqual(shown === null ? null : { id: 'kim', token: shown })
    expect(account(settings)).toMatchObject(after)
  })

  it.each([
    ['a logout', () => logoutQor(), { company: '', id: '', builtin: '' }, false],
    ['a new sign-in', () => persistQorLogin('lumora', 'lee', makeJwt({ sub: 'lee', exp: 4_000_000_000 }), 'pw 2'), { company: 'lumora', id: 'lee' }, true],
  ])('lets %s made while the renewal runs win over it', async (_, choose, after, signedIn) => {
    await persistQorLogin('lumora', 'kim', EXPIRED, 'pw 1')
    await updateAppSettings(BUILTIN_ON)
    let release = () => {}
    const held = new Promise<void>((resolve) => (release = resolve))
    login.server.on('POST', '/api/v1/login/idCheck', (request, response) => void held.then(() => answerLogin(login, request, response)))
    const restoring = restoreQorLogin()
    await vi.waitFor(() => expect(login.logins()).toHaveLength(1), WAIT_LIMIT_MS)
    await choose()
    const chosenToken = (await getAppSettings()).qor_auth_token
    release()
    await expect(restoring).resolves.toBeNull()
    const settings = await getAppSettings()
    expect(account(settings)).toMatchObject({ ...after, token: chosenToken })
    await expect(hasQorCredentials()).resolves.toBe(signedIn)
  })

  it('without saved credentials clears the token, the id and the built-in AI but keeps the company code', async () => {
    await updateAppSettings({ qor_auth_token: EXPIRED, qor_company_id: 'lumora', qor_login_id: 'kim', ...BUILTIN_ON })
    await expect(restoreQorLogin()).resolves.toBeNull()
    expect(account(await getAppSettings())).toEqual({ token: '', company: 'lumora', id: '', builtin: '' })
  })
})

it('logout clears the account, the saved credentials and the built-in AI', async () => {
  await persistQorLogin('lumora', 'kim', EXPIRED, 'pw 1')
  await updateAppSettings(BUILTIN_ON)
  await logoutQor()
  const settings = await getAppSettings()
  const keys = ['qor_auth_token', 'qor_company_id', 'qor_login_id', 'qor_cred_key', 'qor_saved_password', 'ai_builtin_active', 'ai_builtin_cache']
  expect(keys.map((key) => settings[key])).toEqual(keys.map(() => ''))
})
