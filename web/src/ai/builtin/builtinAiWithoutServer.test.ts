import { describe, expect, it, vi } from 'vitest'
import { hasBuiltinAi, isBuiltinActive, overlayBuiltinAi } from './builtinAi'

vi.mock('../../host/buildConfig', () => ({ BUILTIN_SERVER_URL: '', OFFICE_IPV4_PREFIXES: [] }))

describe('a desktop build without a built-in server address', () => {
  it('offers no built-in AI and reads a stored, valid bundle as inactive', () => {
    const bundle = { braveKey: 'b', openaiKey: 'o', sttKey: 's', util: { url: 'https://u', key: 'k' }, chat: { url: 'https://c', key: 'k' } }
    const settings = { ai_builtin_active: '1', ai_builtin_cache: JSON.stringify(bundle) }
    expect([hasBuiltinAi(), isBuiltinActive(settings)]).toEqual([false, false])
    expect(overlayBuiltinAi(settings)).toBe(settings)
  })
})
