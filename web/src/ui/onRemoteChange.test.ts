import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { emit } from '../host/events'
import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge'
import { onRemoteChange, REFRESH_DEBOUNCE_MS } from './onRemoteChange'

let bridge: FakeBridge

beforeEach(() => {
  vi.useFakeTimers()
  bridge = installFakeBridge()
})

afterEach(() => {
  bridge.uninstall()
  vi.useRealTimers()
})

// Lets the listener registration and event deliveries (zero-delay timers) run.
async function deliver() {
  await vi.advanceTimersByTimeAsync(0)
}

describe('onRemoteChange', () => {
  it("calls once, 400 ms after the last event, for the shell's events and the page's own", async () => {
    const callback = vi.fn()
    onRemoteChange(callback)
    await deliver()
    bridge.emitFromShell('data-changed', 'vault')
    await vi.advanceTimersByTimeAsync(REFRESH_DEBOUNCE_MS - 100)
    // The page emits it itself after an import: that one must count too.
    await emit('data-changed', 'vault')
    await deliver()
    await vi.advanceTimersByTimeAsync(REFRESH_DEBOUNCE_MS - 1)
    expect(callback).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(callback).toHaveBeenCalledTimes(1)
    bridge.emitFromShell('vault-changed', [])
    await vi.advanceTimersByTimeAsync(REFRESH_DEBOUNCE_MS * 2)
    expect(callback).toHaveBeenCalledTimes(1)
  })

  it('cancels a pending call and stops listening when unsubscribed, even before listening began', async () => {
    const pending = vi.fn()
    const stop = onRemoteChange(pending)
    await deliver()
    bridge.emitFromShell('data-changed', 'vault')
    await deliver()
    stop()
    const early = vi.fn()
    onRemoteChange(early)()
    await deliver()
    bridge.emitFromShell('data-changed', 'vault')
    await vi.advanceTimersByTimeAsync(REFRESH_DEBOUNCE_MS * 2)
    expect(pending).not.toHaveBeenCalled()
    expect(early).not.toHaveBeenCalled()
  })
})
