import { describe, expect, it } from 'vitest'
import {
  builtinProfileConn,
  isBuiltinActive,
  overlayBuiltinAi,
  parseBuiltinCache,
  resolveBraveApiKey,
  resolveEmbeddingApiKey,
  resolveSttApiKey,
} from './builtinAi'

const BUNDLE = {
  braveKey: 'b',
  openaiKey: 'o',
  sttKey: 's',
  util: { url: 'https://builtin/util', key: 'uk' },
  chat: { url: 'https://builtin/chat', key: 'ck', model: 'm' },
}
const ACTIVE = { ai_builtin_active: '1', ai_builtin_cache: JSON.stringify(BUNDLE) }

describe('parseBuiltinCache', () => {
  it('reads a whole bundle, trimming every value', () => {
    const padded = { ...BUNDLE, braveKey: ' b ', util: { url: ' https://builtin/util ', key: 'uk', model: 'ignored' } }
    expect(parseBuiltinCache(JSON.stringify(padded))).toEqual({ ...BUNDLE, chat: { ...BUNDLE.chat, reasoning: '' } })
  })

  it('keeps neither model nor reasoning of a chat connection whose model is blank', () => {
    const text = JSON.stringify({ ...BUNDLE, chat: { url: 'https://builtin/chat', key: 'ck', model: ' ', reasoning: 'high' } })
    expect(parseBuiltinCache(text)?.chat).toEqual({ url: 'https://builtin/chat', key: 'ck' })
  })

  it.each([
    ['empty text', ''],
    ['not JSON', '{'],
    ['a missing key', JSON.stringify({ ...BUNDLE, sttKey: '' })],
    ['a blank key', JSON.stringify({ ...BUNDLE, openaiKey: '   ' })],
    ['a key that is no text', JSON.stringify({ ...BUNDLE, braveKey: 7 })],
    ['a profile without its key', JSON.stringify({ ...BUNDLE, chat: { url: 'https://builtin/chat' } })],
    ['a profile that is not an object', JSON.stringify({ ...BUNDLE, util: 'x' })],
  ])('gives no bundle for %s', (_, text) => expect(parseBuiltinCache(text)).toBeNull())
})

describe('the active bundle', () => {
  it.each([
    ['switched on with a valid bundle', ACTIVE, true],
    ['switched off', { ...ACTIVE, ai_builtin_active: '' }, false],
    ['a flag other than "1"', { ...ACTIVE, ai_builtin_active: 'true' }, false],
    ['a bundle that no longer parses', { ...ACTIVE, ai_builtin_cache: '{"util":{}}' }, false],
  ])('%s', (_, settings, active) => {
    expect(isBuiltinActive(settings)).toBe(active)
    expect(builtinProfileConn(settings, 'chat')).toEqual(active ? { ...BUNDLE.chat, reasoning: '' } : null)
    if (!active) expect(overlayBuiltinAi(settings)).toBe(settings)
  })

  it('fills only the profiles without a server of their own, and never changes the stored settings', () => {
    const settings: Record<string, string> = { ...ACTIVE, ai_chat_api_url: 'https://mine/chat', ai_chat_model: 'mine', ai_util_model: 'gemma' }
    const overlaid = overlayBuiltinAi(settings)
    expect(overlaid).toMatchObject({ ai_util_api_url: 'https://builtin/util', ai_util_api_key: 'uk', ai_util_model: 'gemma' })
    expect(overlaid).toMatchObject({ ai_chat_api_url: 'https://mine/chat', ai_chat_model: 'mine' })
    expect(settings.ai_util_api_url).toBeUndefined()
  })
})

describe('key precedence', () => {
  const off = { ...ACTIVE, ai_builtin_active: '' }
  it.each([
    ['web search: the own key wins, active or not', resolveBraveApiKey, { ...ACTIVE, brave_search_api_key: ' mine ' }, 'mine'],
    ['web search: the bundle while active', resolveBraveApiKey, ACTIVE, 'b'],
    ['web search: nothing while inactive', resolveBraveApiKey, off, ''],
    ['embeddings: the own OpenAI key wins', resolveEmbeddingApiKey, { ...ACTIVE, task_openai_api_key: 'mine' }, 'mine'],
    ['embeddings: the bundle while active', resolveEmbeddingApiKey, ACTIVE, 'o'],
    ['speech: the OpenAI key while the search key is used', resolveSttApiKey, { ...ACTIVE, task_openai_api_key: 'oa', stt_api_key: 'st' }, 'oa'],
    ['speech: the default "1" uses the OpenAI key', resolveSttApiKey, { task_openai_api_key: 'oa' }, 'oa'],
    ['speech: the own key when the search key is off', resolveSttApiKey, { ...ACTIVE, stt_use_search_key: '0', task_openai_api_key: 'oa', stt_api_key: 'st' }, 'st'],
    ['speech: the bundle when the search key is off and no own key', resolveSttApiKey, { ...ACTIVE, stt_use_search_key: '0', task_openai_api_key: 'oa' }, 's'],
    ['speech: nothing while inactive', resolveSttApiKey, { ...off, stt_use_search_key: '0' }, ''],
  ])('%s', (_, resolve, settings: Record<string, string>, key) => expect(resolve(settings)).toBe(key))
})
