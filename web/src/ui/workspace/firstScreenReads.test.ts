import { afterEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../../data/testing/testKit'
import { startFirstScreenReads } from './firstScreenReads'

const kit = useTestKit()

afterEach(() => {
  vi.unstubAllGlobals()
})

function stubFrames(paints: boolean) {
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => (paints ? setTimeout(() => callback(0), 0) : 0))
  vi.stubGlobal('cancelAnimationFrame', () => undefined)
}

describe('first screen reads', () => {
  it.each([
    ['paints a frame', true],
    ['paints no frame, as a hidden window', false],
  ])('counts the first screen as shown only after every read is answered, when the page %s', async (_, paints) => {
    stubFrames(paints)
    const answered: string[] = []
    const original = kit.sql.invoke.bind(kit.sql)
    vi.spyOn(kit.sql, 'invoke').mockImplementation(async (command: string, payload: Record<string, unknown>) => {
      const answer = await original(command, payload)
      if (command === 'plugin:sql|select') answered.push(command)
      return answer
    })
    const firstScreen = startFirstScreenReads()
    await firstScreen.sent
    await firstScreen.shown
    // The folder list and the three home lists at least; none still to come.
    const settled = answered.length
    expect(settled).toBeGreaterThanOrEqual(4)
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(answered.length).toBe(settled)
  })
})
