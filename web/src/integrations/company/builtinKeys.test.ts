// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { makeJwt, MAKER_HOST, startFakeMakerServer, type FakeMakerServer } from '@fakes/fakeCompany'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { startFakeServer } from '@fakes/fakeServer'
import { onSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { installTestKit, type TestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { activateBuiltinAi, BuiltinKeyFetchError, deactivateBuiltinAi, fetchBuiltinKeys } from './builtinKeys'
import { CHAT_MODEL_PREF, pickDefaultModel, UTIL_MODEL_PREF } from './builtinModels'

const models = (...ids: string[]) => ids.map((id) => ({ id, name: id }))

describe('pickDefaultModel', () => {
  it.each([
    ['an exact id in capitals keeps its spelling', UTIL_MODEL_PREF, models('x/other', 'Google/Gemma-4-26B-A4B-IT'), 'Google/Gemma-4-26B-A4B-IT'],
    ['the first exact id wins over a later one', UTIL_MODEL_PREF, models('gemma-4-26b-a4b-it', 'google/gemma-4-26b-a4b-it'), 'google/gemma-4-26b-a4b-it'],
    ['token groups match id and name together', UTIL_MODEL_PREF, [{ id: 'local/g26', name: 'Gemma 26B' }], 'local/g26'],
    ['a match without ":" wins over an earlier one with it', CHAT_MODEL_PREF, models('grok-4.6:free', 'x/grok-4-6'), 'x/grok-4-6'],
    ['all matches with ":" give the first', CHAT_MODEL_PREF, models('grok-4.6:free', 'grok-4-6:beta'), 'grok-4.6:free'],
    ['every group must match', CHAT_MODEL_PREF, models('grok-3', 'x/4.6-turbo'), ''],
  ])('%s', (_, preference, list, picked) => expect(pickDefaultModel(list, preference)).toBe(picked))
})

describe('the built-in key bundle', () => {
  let kit: TestKit
  let maker: FakeMakerServer
  let llm: FakeLlmServer
  let bundle: Record<string, unknown>

  async function signIn() {
    await updateAppSettings({ qor_login_id: 'kim', qor_auth_token: makeJwt({ exp: 4_000_000_000 }) })
  }

  beforeEach(async () => {
    kit = installTestKit()
    kit.bridge.handle('plugin:app|version', () => '1.5.2')
    llm = await startFakeLlmServer()
    llm.models = models('x/other', 'google/gemma-4-26b-a4b-it', 'spacexai/grok-4.6')
    bundle = {
      braveKey: 'brave-secret',
      openaiKey: 'openai-secret',
      sttKey: 'stt-secret',
      util: { url: llm.address, key: 'shared-key' },
      chat: { url: llm.address, key: 'shared-key' },
    }
    maker = await startFakeMakerServer({ bundle })
    installFakeHttp(kit.bridge, { [`https://${MAKER_HOST}`]: maker.server.origin })
  })
  afterEach(async () => {
    kit.dispose()
    await maker.server.close()
    await llm.server.close()
  })

  it.each([
    ['401', 401, '{}', '로그인이 만료되었습니다. 다시 로그인해 주세요.'],
    ['404', 404, '{}', '서버에 AI 키가 설정되지 않았습니다. 관리자에게 문의하세요.'],
    ['500', 500, '{}', 'AI 키를 받지 못했습니다 (HTTP 500)'],
    ['a bundle without the speech key', 200, JSON.stringify({ sttKey: '' }), '서버의 AI 키 응답이 올바르지 않습니다. 관리자에게 문의하세요.'],
    ['a body that is not JSON', 200, 'oops', '서버의 AI 키 응답이 올바르지 않습니다. 관리자에게 문의하세요.'],
  ])('fails on %s and stores nothing', async (_, status, body, message) => {
    await signIn()
    maker.keys = { status, body: body === '{}' ? body : body.startsWith('{') ? JSON.stringify({ ...bundle, ...JSON.parse(body) }) : body }
    const failure = await activateBuiltinAi().catch((error: Error) => error)
    expect([failure instanceof BuiltinKeyFetchError, (failure as Error).message]).toEqual([true, message])
    expect((await getAppSettings()).ai_builtin_active).toBe('')
  })

  it('asks for a login first, and names an unreachable server', async () => {
    await expect(fetchBuiltinKeys()).rejects.toThrow('루모라 로그인이 필요합니다.')
    await signIn()
    const closed = await startFakeServer()
    await closed.close()
    installFakeHttp(kit.bridge, { [`https://${MAKER_HOST}`]: closed.origin })
    await expect(fetchBuiltinKeys()).rejects.toThrow('서버에 연결할 수 없습니다. 서버 설정을 확인하세요.')
  })

  it('stores the bundle as sent, reports the activation and picks both models with one listing', async () => {
    await signIn()
    const announced: string[][] = []
    const stop = onSettingsChanged((keys) => announced.push(keys))
    await activateBuiltinAi()
    stop()
    const settings = await getAppSettings()
    expect([settings.ai_builtin_active, settings.ai_builtin_cache]).toEqual(['1', maker.keys.body])
    expect([settings.ai_util_model, settings.ai_chat_model]).toEqual(['google/gemma-4-26b-a4b-it', 'spacexai/grok-4.6'])
    expect(announced).toEqual([['ai_util_model', 'ai_chat_model']])
    expect(llm.server.requests.filter((request) => request.path.endsWith('/models'))).toHaveLength(1)
    const keyRequest = maker.keyRequests()[0]
    expect(keyRequest.headers['x-qor-token']).toBe(keyRequest.headers.authorization)
    await vi.waitFor(() => expect(maker.reports().map((report) => report.source)).toEqual(['ai_activate']), WAIT_LIMIT_MS)

    await deactivateBuiltinAi()
    const after = await getAppSettings()
    expect([after.ai_builtin_active, after.ai_builtin_cache, after.ai_util_model]).toEqual(['', '', 'google/gemma-4-26b-a4b-it'])
  })

  it('never replaces a model the user chose, nor one the bundle names', async () => {
    await signIn()
    maker.keys.body = JSON.stringify({ ...bundle, chat: { url: llm.address, key: 'shared-key', model: 'server/chat' } })
    await updateAppSettings({ ai_util_model: 'mine' })
    await activateBuiltinAi()
    const settings = await getAppSettings()
    expect([settings.ai_util_model, settings.ai_chat_model]).toEqual(['mine', ''])
    expect(llm.server.requests).toHaveLength(0)
  })
})
