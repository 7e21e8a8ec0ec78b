import { windowWithBridge } from '../host/testing/bridgeGlobal'
import { afterEach, describe, expect, it, vi } from 'vitest'

const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36 Edg/124.0'
const IPHONE_UA = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148'
const IPAD_DESKTOP_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)'
const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36'

interface Setting {
  shell: boolean
  userAgent: string
  platform?: string
  maxTouchPoints?: number
  forced?: string | 'throws'
}

// The flags are computed when the module loads, so each setting loads it afresh.
async function flagsFor(setting: Setting) {
  vi.resetModules()
  vi.stubGlobal('window', windowWithBridge(setting.shell ? { invoke: () => Promise.resolve(null) } : undefined))
  vi.stubGlobal('navigator', {
    userAgent: setting.userAgent,
    platform: setting.platform ?? 'Win32',
    maxTouchPoints: setting.maxTouchPoints ?? 0,
  })
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => {
      if (setting.forced === 'throws') throw new DOMException('denied', 'SecurityError')
      return key === 'ln_force_mobile' ? (setting.forced ?? null) : null
    },
  })
  const { IS_SHELL, IS_MOBILE, IS_IOS, IS_ANDROID } = await import('./runtime')
  return { IS_SHELL, IS_MOBILE, IS_IOS, IS_ANDROID }
}

afterEach(() => {
  vi.unstubAllGlobals()
})

describe('runtime flags', () => {
  it.each<[string, Setting, [boolean, boolean, boolean, boolean]]>([
    ['desktop shell', { shell: true, userAgent: WINDOWS_UA }, [true, false, false, false]],
    ['desktop shell forced mobile', { shell: true, userAgent: WINDOWS_UA, forced: '1' }, [true, true, false, false]],
    ['forcing needs exactly "1"', { shell: true, userAgent: WINDOWS_UA, forced: 'true' }, [true, false, false, false]],
    ['unreadable storage', { shell: true, userAgent: WINDOWS_UA, forced: 'throws' }, [true, false, false, false]],
    ['iPhone shell', { shell: true, userAgent: IPHONE_UA }, [true, true, true, false]],
    ['iPad reporting MacIntel with touch', { shell: true, userAgent: IPAD_DESKTOP_UA, platform: 'MacIntel', maxTouchPoints: 5 }, [true, true, true, false]],
    ['Mac without touch', { shell: true, userAgent: IPAD_DESKTOP_UA, platform: 'MacIntel', maxTouchPoints: 0 }, [true, false, false, false]],
    ['Android shell', { shell: true, userAgent: ANDROID_UA }, [true, true, false, true]],
    ['plain browser on a phone, forced', { shell: false, userAgent: IPHONE_UA, forced: '1' }, [false, false, false, false]],
    ['plain browser on Android', { shell: false, userAgent: ANDROID_UA }, [false, false, false, false]],
  ])('%s', async (_, setting, expected) => {
    const flags = await flagsFor(setting)
    expect([flags.IS_SHELL, flags.IS_MOBILE, flags.IS_IOS, flags.IS_ANDROID]).toEqual(expected)
  })

  it('is no shell when the bridge has no invoke', async () => {
    vi.resetModules()
    vi.stubGlobal('window', windowWithBridge({}))
    const { IS_SHELL } = await import('./runtime')
    expect(IS_SHELL).toBe(false)
  })
})
