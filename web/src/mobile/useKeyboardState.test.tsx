// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { EDITING_GRACE_MS, IME_OPEN_CLASS, useKeyboardState } from './useKeyboardState'

// The visual viewport the browser offers: its size moves, the window's inner height stays.
class FakeViewport extends EventTarget {
  width = 390
  height = 800
  resize(height: number) {
    this.height = height
    this.dispatchEvent(new Event('resize'))
  }
}
let viewport: FakeViewport

function Harness() {
  useKeyboardState()
  return (
    <>
      <input type="text" aria-label="text" />
      <input type="checkbox" aria-label="check" />
      <textarea aria-label="area" />
    </>
  )
}

const imeOpen = () => document.documentElement.classList.contains(IME_OPEN_CLASS)
const field = (label: string) => document.querySelector<HTMLElement>(`[aria-label="${label}"]`)!

function focus(label: string) {
  act(() => {
    field(label).focus()
    vi.advanceTimersByTime(0)
  })
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  viewport = new FakeViewport()
  Object.defineProperty(window, 'visualViewport', { configurable: true, value: viewport })
  Object.defineProperty(window, 'innerHeight', { configurable: true, value: 800 })
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
  Object.defineProperty(window, 'visualViewport', { configurable: true, value: undefined })
})

describe('keyboard mark and visible height', () => {
  it('marks a text field at once and drops the mark a second later when no keyboard came', () => {
    render(<Harness />)
    expect(document.documentElement.style.getPropertyValue('--app-height')).toBe('800px')
    focus('check')
    expect(imeOpen()).toBe(false)
    focus('text')
    expect(imeOpen()).toBe(true)
    act(() => vi.advanceTimersByTime(EDITING_GRACE_MS - 1))
    expect(imeOpen()).toBe(true)
    act(() => vi.advanceTimersByTime(1))
    expect(imeOpen()).toBe(false)
  })

  it('keeps the mark while the keyboard takes the height, and follows the visible height', () => {
    const { unmount } = render(<Harness />)
    focus('area')
    act(() => viewport.resize(420))
    act(() => vi.advanceTimersByTime(EDITING_GRACE_MS * 2))
    expect(imeOpen()).toBe(true)
    expect(document.documentElement.style.getPropertyValue('--app-height')).toBe('420px')
    act(() => viewport.resize(800))
    expect(imeOpen()).toBe(false)
    unmount()
    expect(document.documentElement.style.getPropertyValue('--app-height')).toBe('')
  })

  it('counts the shell bridge keyboard height as open', () => {
    window.lnInsets = { top: () => 0, bottom: () => 0, ime: () => 300 }
    render(<Harness />)
    expect(imeOpen()).toBe(true)
    delete window.lnInsets
  })
})
