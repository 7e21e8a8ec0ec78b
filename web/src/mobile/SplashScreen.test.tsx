// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ANIMATION_LIMIT_MS, FADE_MS, QUICK_MS, SplashScreen } from './SplashScreen'

// The player as far as the splash uses it; the test fires its events.
const player = vi.hoisted(() => {
  const listeners = new Map<string, () => void>()
  const animation = {
    isLoaded: false,
    destroy: vi.fn(),
    addEventListener: (name: string, callback: () => void) => void listeners.set(name, callback),
  }
  return { listeners, animation, play: vi.fn((_container: Element) => animation) }
})
vi.mock('./splashAnimation', () => ({ playTessunAnimation: player.play }))

const splash = () => document.querySelector('.mobile-splash')!
const fading = () => splash().classList.contains('fading')
const staticFigure = () => document.querySelector('.mobile-splash-static')

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  player.listeners.clear()
  player.animation.isLoaded = false
  player.animation.destroy.mockClear()
  player.play.mockClear()
  const boot = document.createElement('div')
  boot.id = 'boot-splash'
  document.body.append(boot)
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

describe('launch splash', () => {
  it('on a resume fades at once without loading the animation, and takes the boot splash away', async () => {
    const onDone = vi.fn()
    render(<SplashScreen quick onDone={onDone} />)
    expect(document.getElementById('boot-splash')).toBeNull()
    expect(staticFigure()).not.toBeNull()
    await advance(QUICK_MS - 1)
    expect(fading()).toBe(false)
    await advance(1)
    expect(fading()).toBe(true)
    await advance(FADE_MS - 1)
    expect(onDone).not.toHaveBeenCalled()
    await advance(1)
    expect(onDone).toHaveBeenCalledTimes(1)
    expect(player.play).not.toHaveBeenCalled()
  })

  it('plays the animation, swaps the static figure for it once built, and fades when it completes', async () => {
    const onDone = vi.fn()
    render(<SplashScreen quick={false} onDone={onDone} />)
    await advance(0)
    expect(player.play).toHaveBeenCalledWith(document.querySelector('.mobile-splash-lottie'))
    expect(staticFigure()).not.toBeNull()
    act(() => player.listeners.get('DOMLoaded')!())
    expect(staticFigure()).toBeNull()
    await advance(1000)
    expect(fading()).toBe(false)
    act(() => player.listeners.get('complete')!())
    expect(fading()).toBe(true)
    // A late limit does not finish a second time.
    await advance(ANIMATION_LIMIT_MS)
    expect(onDone).toHaveBeenCalledTimes(1)
  })

  it('fades 2.5 s after mount when the animation never completes, and destroys it on unmount', async () => {
    const onDone = vi.fn()
    const { unmount } = render(<SplashScreen quick={false} onDone={onDone} />)
    await advance(ANIMATION_LIMIT_MS - 1)
    expect(fading()).toBe(false)
    await advance(1)
    expect(fading()).toBe(true)
    await advance(FADE_MS)
    expect(onDone).toHaveBeenCalledTimes(1)
    unmount()
    expect(player.animation.destroy).toHaveBeenCalled()
  })

  it('drops the static figure at once when the animation is already built', async () => {
    player.animation.isLoaded = true
    render(<SplashScreen quick={false} onDone={() => undefined} />)
    await advance(0)
    expect(staticFigure()).toBeNull()
  })
})
