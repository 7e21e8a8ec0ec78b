import { describe, expect, it } from 'vitest'
import { builtinProfileConn, isBuiltinActive, overlayBuiltinAi, parseBuiltinCache } from './builtinAi'

const BUNDLE = {
  braveKey: 'b',
  openaiKey: 'o',
  sttKey: 's',
  util: { url: 'https://builtin/util', key: 'uk' },
  chat: { url: 'https://builtin/chat', key: 'ck', model: 'm' },
}

describe('parseBuiltinCache', () => {
  it('reads a whole bundle', () => {
    expect(parseBuiltinCache(JSON.stringify(BUNDLE))).toEqual({ ...BUNDLE, chat: { ...BUNDLE.chat, reasoning: '' } })
  })

  it.each([
    ['empty text', ''],
    ['not JSON', '{'],
    ['a missing key', JSON.stringify({ ...BUNDLE, sttKey: '' })],
    ['a profile without its key', JSON.stringify({ ...BUNDLE, util: { url: 'https://builtin/util' } })],
    ['a profile that is not an object', JSON.stringify({ ...BUNDLE, chat: 'x' })],
  ])('gives no bundle for %s', (_, text) => expect(parseBuiltinCache(text)).toBeNull())
})

describe('built-in AI in this build', () => {
  // This build names no built-in server, so even a stored, valid bundle stays inactive.
  const settings = { ai_builtin_active: '1', ai_builtin_cache: JSON.stringify(BUNDLE) }

  it('reads as inactive and leaves the settings alone', () => {
    expect(isBuiltinActive(settings)).toBe(false)
    expect(overlayBuiltinAi(settings)).toBe(settings)
    expect(builtinProfileConn(settings, 'chat')).toBeNull()
  })
})
