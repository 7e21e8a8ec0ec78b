import { afterEach, describe, expect, it } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer, type LlmMode } from '@fakes/fakeLlmServer'
import { useTestKit } from '../data/testing/testKit'
import { installFakeHttp } from '../host/testing/fakeHttp'
import { ANTHROPIC_HOST, OPENROUTER_HOST } from './endpoints'
import {
  filterModelsByVendor,
  listServerModels,
  parseModelsResponse,
  reasoningEffortOptions,
  vendorOfModel,
  vendorOptions,
  type ModelInfo,
} from './models'

const model = (id: string, reasoning: ModelInfo['reasoning'] = null, name = id): ModelInfo => ({ id, name, reasoning })
const labels = (m: ModelInfo | null) => reasoningEffortOptions(m).map((option) => `${option.id}:${option.label}`)

describe('reasoning effort options', () => {
  it.each<[string, ModelInfo | null, string[]]>([
    ['no model', null, []],
    ['a model without reasoning', model('m'), []],
    ['reasoning without a list', model('m', { efforts: null, mandatory: false }), ['xhigh:매우 높음', 'high:높음', 'medium:보통', 'low:낮음', 'minimal:최소']],
    ['the label order, not the server order', model('m', { efforts: ['low', 'none', 'max'], mandatory: false }), ['max:최대', 'low:낮음', 'none:끔']],
    ['mandatory reasoning cannot be switched off', model('m', { efforts: ['high', 'none'], mandatory: true }), ['high:높음']],
    ['unknown efforts last, in server order, by id', model('m', { efforts: ['turbo', 'high', 'auto'], mandatory: false }), ['high:높음', 'turbo:turbo', 'auto:auto']],
  ])('%s', (_, m, options) => expect(labels(m)).toEqual(options))
})

describe('vendors', () => {
  const models = [
    model('openai/gpt', null, 'OpenAI: GPT'),
    model('anthropic/claude', null, 'Anthropic: Claude'),
    model('openai/other', null, 'Whatever: Other'),
    model('zeta/m', null, ':odd'),
    model('local-model'),
    model('/leading-slash'),
  ]

  it('offers each vendor once, labelled by its first display name and sorted by label', () => {
    expect(vendorOptions(models)).toEqual([
      { id: 'anthropic', label: 'Anthropic' },
      { id: 'openai', label: 'OpenAI' },
      { id: 'zeta', label: 'zeta' },
    ])
  })

  it.each([
    ['openai/gpt-4', 'openai'],
    ['plain', ''],
    ['/x', ''],
  ])('vendor of %s', (id, vendor) => expect(vendorOfModel(id)).toBe(vendor))

  it('filters by the vendor prefix and its slash', () => {
    expect(filterModelsByVendor([...models, model('openaix/y')], 'openai').map((m) => m.id)).toEqual(['openai/gpt', 'openai/other'])
  })
})

describe('parseModelsResponse', () => {
  it('reads ids, names and reasoning in the server order, skipping entries without an id', () => {
    expect(
      parseModelsResponse({
        data: [
          { id: 'b', display_name: 'Bee' },
          { name: 'no id' },
          { id: '' },
          { id: 'a', name: 'Ay', reasoning: { supported_efforts: ['high', 3, 'low'], mandatory: 'yes' } },
          { id: 'c', name: '', reasoning: { mandatory: true } },
        ],
      }),
    ).toEqual([
      model('b', null, 'Bee'),
      model('a', { efforts: ['high', 'low'], mandatory: false }, 'Ay'),
      model('c', { efforts: null, mandatory: true }),
    ])
  })

  it.each([null, {}, { data: {} }, 'text'])('%j lists nothing', (body) => expect(parseModelsResponse(body)).toEqual([]))
})

describe('listServerModels', () => {
  const kit = useTestKit()
  let fake: FakeLlmServer

  async function start(mode: LlmMode, apiKey?: string) {
    fake = await startFakeLlmServer({ mode, apiKey })
    const host = { openai: 'api.openai.com', openrouter: OPENROUTER_HOST, anthropic: ANTHROPIC_HOST }[mode]
    installFakeHttp(kit.bridge, { [`https://${host}`]: fake.server.origin })
    return `https://${host}${mode === 'openrouter' ? '' : '/v1'}`
  }

  const paths = () => fake.server.requests.map((request) => `${request.method} ${request.path}`)

  afterEach(async () => {
    await fake?.close()
    fake = undefined!
  })

  it('lists a plain server with the key as a Bearer token, and without any header when no key is given', async () => {
    const address = await start('openai')
    expect((await listServerModels(address, ' sk-1 ')).map((m) => m.id)).toEqual(['fake/small', 'fake/reasoner'])
    await listServerModels(address, '')
    expect(fake.server.requests.map((request) => request.headers.authorization)).toEqual(['Bearer sk-1', undefined])
  })

  it('sends the Anthropic key and version headers instead of a Bearer token', async () => {
    const address = await start('anthropic', 'ak')
    await listServerModels(address, 'ak')
    const [request] = fake.server.requests
    expect([request.headers['x-api-key'], request.headers['anthropic-version'], request.headers.authorization]).toEqual(['ak', '2023-06-01', undefined])
  })

  it('checks an OpenRouter key first and prefers the account list', async () => {
    const address = await start('openrouter', 'or-key')
    fake.userModels = [{ id: 'mine/only', name: 'Mine: Only' }]
    expect((await listServerModels(address, 'or-key')).map((m) => m.id)).toEqual(['mine/only'])
    expect(paths()).toEqual(['GET /api/v1/key', 'GET /api/v1/models/user'])
  })

  it('falls back to the whole OpenRouter list when the account list is missing', async () => {
    const address = await start('openrouter', 'or-key')
    expect((await listServerModels(address, 'or-key')).map((m) => m.id)).toEqual(['fake/small', 'fake/reasoner'])
    expect(paths()).toEqual(['GET /api/v1/key', 'GET /api/v1/models/user', 'GET /api/v1/models'])
  })

  it('refuses a wrong OpenRouter key before asking for any model', async () => {
    const address = await start('openrouter', 'or-key')
    await expect(listServerModels(address, 'wrong')).rejects.toThrow('API 키가 올바르지 않습니다')
    expect(paths()).toEqual(['GET /api/v1/key'])
  })

  it.each<[string, (fake: FakeLlmServer) => void, string]>([
    ['401', (f) => (f.fault = 'unauthorized'), 'API 키가 올바르지 않습니다'],
    ['an empty list', (f) => (f.models = [{ name: 'no id' }]), '사용 가능한 모델이 없습니다'],
    ['another status', (f) => f.server.on('GET', '/v1/models', { status: 502 }), '모델 목록 조회 실패 (HTTP 502)'],
  ])('reports %s in Korean', async (_, arrange, message) => {
    const address = await start('openai')
    arrange(fake)
    await expect(listServerModels(address, 'k')).rejects.toThrow(message)
  })

  it('asks for an address first', async () => {
    await expect(listServerModels('  ', 'k')).rejects.toThrow('URL을 입력해주세요')
  })
})
