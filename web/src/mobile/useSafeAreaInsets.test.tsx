// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useSafeAreaInsets } from './useSafeAreaInsets'

const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/126.0 Mobile Safari/537.36'
const userAgent = navigator.userAgent

function Harness() {
  useSafeAreaInsets()
  return null
}

const insets = () =>
  ['top', 'bottom', 'left', 'right'].map((side) => document.documentElement.style.getPropertyValue(`--ln-safe-${side}`)).join(' ').trim()

function setUserAgent(value: string) {
  Object.defineProperty(navigator, 'userAgent', { configurable: true, value })
}

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }))
afterEach(() => {
  cleanup()
  vi.useRealTimers()
  setUserAgent(userAgent)
  delete window.lnInsets
})

describe('safe-area insets', () => {
  it('on Android without a bridge and without reported insets assume 28 px on top and 24 px at the bottom', () => {
    setUserAgent(ANDROID)
    const { unmount } = render(<Harness />)
    expect(insets()).toBe('28px 24px')
    unmount()
    expect(insets()).toBe('')
  })

  it('take the shell bridge rounded, a missing side as 0, and again after a resize', () => {
    setUserAgent(ANDROID)
    let top = 24.4
    window.lnInsets = { top: () => top, bottom: () => 47.6, left: () => 0.4 }
    render(<Harness />)
    expect(insets()).toBe('24px 48px 0px 0px')
    top = 40
    act(() => {
      window.dispatchEvent(new Event('resize'))
      vi.advanceTimersByTime(300)
    })
    expect(insets()).toBe('40px 48px 0px 0px')
  })

  it('leave the page alone elsewhere', () => {
    window.lnInsets = { top: () => 30, bottom: () => 30 }
    render(<Harness />)
    expect(insets()).toBe('')
  })
})
