import { describe, expect, it } from 'vitest'
import type { AppSettings } from '../data/settings/settingKeys'
import { applyBuiltinOverlay, ownProfileSettings, profileResetKeys, resolveProfileConfig, type BuiltinProfiles } from './profiles'

const UTIL = { ai_util_api_url: 'http://util:1', ai_util_api_key: ' uk ', ai_util_model: 'util-model', ai_util_reasoning: 'low' }
const CHAT = { ai_chat_api_url: 'https://openrouter.ai', ai_chat_api_key: 'ck', ai_chat_model: 'x/chat', ai_chat_reasoning: 'high' }
const LEGACY = { gemma4_api_url: 'http://legacy:2/v1', gemma4_api_key: 'lk', gemma4_model: 'gemma' }

const utilConfig = { endpoint: 'http://util:1/v1/chat/completions', apiKey: 'uk', model: 'util-model', reasoningEffort: 'low' }
const chatConfig = { endpoint: 'https://openrouter.ai/api/v1/chat/completions', apiKey: 'ck', model: 'x/chat', reasoningEffort: 'high' }
const legacyConfig = { endpoint: 'http://legacy:2/v1/chat/completions', apiKey: 'lk', model: 'gemma', reasoningEffort: '' }

describe('resolveProfileConfig', () => {
  it.each<[string, AppSettings, 'utility' | 'chat', unknown]>([
    ['each profile its own', { ...UTIL, ...CHAT }, 'chat', chatConfig],
    ['utility alone serves the chat', UTIL, 'chat', utilConfig],
    ['chat alone serves the features', CHAT, 'utility', chatConfig],
    ['a model without a server is not configured', { ...CHAT, ai_util_model: 'm' }, 'utility', chatConfig],
    ['legacy settings stand in for the utility profile', { ...LEGACY, ai_provider: 'gemma4' }, 'utility', legacyConfig],
    ['legacy settings also serve the chat', { ...LEGACY, ai_provider: 'gemma4' }, 'chat', legacyConfig],
    ['legacy settings of the OpenRouter provider are ignored', { ...LEGACY, ai_provider: 'openrouter' }, 'utility', null],
    ['the utility profile wins over legacy settings', { ...UTIL, ...LEGACY }, 'utility', utilConfig],
    ['blank values count as unset', { ai_util_api_url: '  ', ai_util_model: 'm' }, 'utility', null],
    ['nothing set', {}, 'chat', null],
  ])('%s', (_, settings, profile, config) => expect(resolveProfileConfig(settings, profile)).toEqual(config))
})

describe('built-in overlay', () => {
  const bundle: BuiltinProfiles = {
    util: { url: 'https://builtin/util', key: 'bu' },
    chat: { url: 'https://builtin/chat', key: 'bc', model: 'builtin/model', reasoning: 'medium' },
  }

  it('fills empty profiles, the chat one with the bundle model, and never a utility model', () => {
    const overlaid = applyBuiltinOverlay({ ai_util_model: 'mine' }, bundle)
    expect(ownProfileSettings(overlaid, 'utility')).toEqual({ url: 'https://builtin/util', apiKey: 'bu', model: 'mine', reasoning: '' })
    expect(ownProfileSettings(overlaid, 'chat')).toEqual({ url: 'https://builtin/chat', apiKey: 'bc', model: 'builtin/model', reasoning: 'medium' })
  })

  it.each<[string, AppSettings]>([
    ['own addresses', { ...UTIL, ...CHAT }],
    ['a legacy utility address', { ...LEGACY, ...CHAT, ai_provider: 'gemma4' }],
  ])('leaves profiles with %s untouched', (_, settings) => {
    expect(applyBuiltinOverlay(settings, bundle)).toEqual(settings)
  })

  it('does not change the map it was given', () => {
    const settings = {}
    applyBuiltinOverlay(settings, bundle)
    expect(settings).toEqual({})
  })
})

describe('profileResetKeys', () => {
  it('resets the chat keys, and for utility the legacy keys as well', () => {
    expect(profileResetKeys('chat')).toEqual(['ai_chat_api_url', 'ai_chat_api_key', 'ai_chat_model', 'ai_chat_reasoning'])
    expect(profileResetKeys('utility')).toEqual([
      'ai_util_api_url', 'ai_util_api_key', 'ai_util_model', 'ai_util_reasoning', 'gemma4_api_url', 'gemma4_api_key',
      'gemma4_model', 'ai_provider', 'openrouter_api_key', 'openrouter_model', 'openrouter_reasoning',
    ])
  })
})
