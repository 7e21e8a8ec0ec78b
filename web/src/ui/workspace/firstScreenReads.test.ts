import { afterEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../../data/testing/testKit'
import { HOME_LIST_READS } from '../home/useHomeLists'
import { FOLDER_LIST_READ, startFirstScreenReads } from './firstScreenReads'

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
    let sent = 0
    let answered = 0
    const original = kit.sql.invoke.bind(kit.sql)
    vi.spyOn(kit.sql, 'invoke').mockImplementation(async (command: string, payload: Record<string, unknown>) => {
      const select = command === 'plugin:sql|select'
      if (select) sent++
      const answer = await original(command, payload)
      if (select) answered++
      return answer
    })
    const firstScreen = startFirstScreenReads()
    await firstScreen.shown
    // The folder list and the three home lists at least; none still on its way.
    expect(answered).toBeGreaterThanOrEqual(4)
    expect(answered).toBe(sent)
  })
})

describe('first screen reads beside the open', () => {
  it("go out before the database's open is answered, and the views take their answers without reading again", async () => {
    stubFrames(true)
    let answerOpen = () => undefined as void
    const openHeld = new Promise<void>((resolve) => (answerOpen = resolve))
    const load = kit.sql.invoke.bind(kit.sql)
    kit.bridge.handle('plugin:sql|load', async (payload) => {
      await openHeld
      return load('plugin:sql|load', payload as Record<string, unknown>)
    })
    const sent = () => kit.bridge.calls.map((call) => (call.cmd === 'plugin:sql|execute' ? String((call.payload as { query: string }).query) : call.cmd))
    const firstScreen = startFirstScreenReads()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(sent()).toEqual([
      'plugin:sql|load',
      'PRAGMA foreign_keys = ON',
      'PRAGMA journal_mode = WAL',
      ...Array(5).fill('plugin:sql|select'),
    ])
    answerOpen()
    await firstScreen.answered
    const selects = sent().length
    await Promise.all([FOLDER_LIST_READ.take(), HOME_LIST_READS.favorites.take(), HOME_LIST_READS.memos.take(), HOME_LIST_READS.todos.take()])
    expect(sent().length).toBe(selects)
  })
})
