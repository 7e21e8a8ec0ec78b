// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SETTLE_MS, SWIPE_IDLE, swipeDecision, useSwipeBack, type SwipeState } from './useSwipeBack'

describe('swipe decision before the swipe engages', () => {
  it.each([
    [0, 0, 'wait'],
    [11, 0, 'wait'],
    [12, 0, 'engage'],
    [10, 13, 'drop'],
    [13, 13, 'wait'],
    [14, 13, 'wait'],
    // Exactly on the 1.2 ratio the gesture still waits; one pixel more engages.
    [12, 10, 'wait'],
    [13, 10, 'engage'],
    [-20, 5, 'wait'],
  ] as const)('dx %i, dy %i: %s', (dx, dy, decision) => expect(swipeDecision(dx, dy)).toBe(decision))
})

const WIDTH = 390
let state: SwipeState = SWIPE_IDLE
const onBack = vi.fn()

function Harness({ enabled, resetKey }: { enabled: boolean; resetKey: number }) {
  state = useSwipeBack(enabled, onBack, resetKey)
  return null
}

function touch(type: string, x?: number, y = 300, fingers = 1) {
  const touches = x === undefined ? [] : Array.from({ length: fingers }, () => ({ clientX: x, clientY: y }))
  act(() => {
    window.dispatchEvent(Object.assign(new Event(type), { touches }))
  })
}

function frame() {
  act(() => vi.advanceTimersByTime(16))
}

function drag(fromX: number, toX: number, toY = 300) {
  touch('touchstart', fromX)
  touch('touchmove', fromX + 13, 300)
  touch('touchmove', toX, toY)
  frame()
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] })
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: WIDTH })
  state = SWIPE_IDLE
  onBack.mockClear()
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

describe('edge swipe', () => {
  it.each([
    [32, true],
    [33, false],
  ])('a touch starting at x %i starts a swipe: %s', (startX, starts) => {
    render(<Harness enabled resetKey={2} />)
    drag(startX, startX + 100)
    expect(state.active).toBe(starts)
  })

  it('follows the finger once per frame, and nothing happens while disabled or with two fingers', () => {
    const { rerender } = render(<Harness enabled={false} resetKey={1} />)
    drag(5, 120)
    expect(state).toEqual(SWIPE_IDLE)
    rerender(<Harness enabled resetKey={1} />)
    touch('touchstart', 5, 300, 2)
    touch('touchmove', 100)
    frame()
    expect(state).toEqual(SWIPE_IDLE)
    drag(5, 120)
    expect(state).toEqual({ x: 115, active: true, animating: false })
    touch('touchmove', 0)
    frame()
    expect(state.x).toBe(0)
  })

  it('goes back when released at a third of the width, after the settle', () => {
    render(<Harness enabled resetKey={2} />)
    drag(0, WIDTH / 3)
    touch('touchend')
    expect(state).toEqual({ x: WIDTH, active: true, animating: true })
    act(() => vi.advanceTimersByTime(SETTLE_MS - 1))
    expect(onBack).not.toHaveBeenCalled()
    act(() => vi.advanceTimersByTime(1))
    expect(onBack).toHaveBeenCalledTimes(1)
  })

  it('slides back when released one pixel short, and ignores new touches while settling', () => {
    render(<Harness enabled resetKey={2} />)
    drag(0, WIDTH / 3 - 1)
    touch('touchend')
    expect(state).toEqual({ x: 0, active: true, animating: true })
    drag(0, 200)
    expect(state).toEqual({ x: 0, active: true, animating: true })
    act(() => vi.advanceTimersByTime(SETTLE_MS))
    expect(state).toEqual(SWIPE_IDLE)
    expect(onBack).not.toHaveBeenCalled()
  })

  it('drops a vertical scroll, and returns to idle when the stack changes', () => {
    const { rerender } = render(<Harness enabled resetKey={2} />)
    touch('touchstart', 10)
    touch('touchmove', 20, 313)
    touch('touchmove', 200, 313)
    frame()
    expect(state).toEqual(SWIPE_IDLE)
    drag(0, 100)
    expect(state.active).toBe(true)
    rerender(<Harness enabled resetKey={3} />)
    expect(state).toEqual(SWIPE_IDLE)
  })
})
