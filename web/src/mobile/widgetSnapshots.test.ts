// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../data/api'
import { useTestKit } from '../data/testing/testKit'
import { eventually } from '../ui/testing/eventually'
import type { WidgetSnapshot } from './widgetSnapshot'
import { initWidgetSnapshots, refreshNow } from './widgetSnapshots'
import { settle } from '../ui/testing/mount'

const kit = useTestKit()
let stop: () => void = () => undefined

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => undefined))
afterEach(() => {
  stop()
  delete window.lnWidgets
  vi.restoreAllMocks()
})

function hide() {
  Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'hidden' })
  document.dispatchEvent(new Event('visibilitychange'))
}

describe('widget snapshots', () => {
  it('send nothing on the desktop, where no bridge takes them', async () => {
    const listen = vi.spyOn(document, 'addEventListener')
    stop = initWidgetSnapshots()
    await refreshNow()
    expect(listen).not.toHaveBeenCalled()
    expect(kit.bridge.calls.map((call) => call.cmd)).not.toContain('widget_update')
  })

  it('deliver the data at start through the Android bridge', async () => {
    const { id } = await api.createProject({ name: '집안일' })
    await api.createProjectItem(id, { kind: 'todo', title: '장보기', content: '- [ ] 우유\n- [x] 빵' })
    const sent: WidgetSnapshot[] = []
    window.lnWidgets = { update: (json) => void sent.push(JSON.parse(json)) }
    stop = initWidgetSnapshots()
    await eventually('the first snapshot', () => sent.length === 1)
    expect(sent[0].todos).toEqual([{ title: '장보기', folder: '집안일', items: [{ t: '우유', c: false }, { t: '빵', c: true }] }])
    expect(sent[0].month.cells).toHaveLength(42)
  })

  it('fold hiding during a running refresh into exactly one more refresh', async () => {
    const releases: (() => void)[] = []
    const bridge = { update: () => new Promise<void>((resolve) => releases.push(resolve)) as unknown as void }
    // Every refresh looks the bridge up first, so the reads count the refreshes begun.
    let lookups = 0
    Object.defineProperty(window, 'lnWidgets', { configurable: true, get: () => (lookups++, bridge) })
    stop = initWidgetSnapshots()
    await eventually('the first refresh to deliver', () => releases.length === 1)
    hide()
    hide()
    releases[0]()
    await eventually('the follow-up refresh', () => releases.length === 2)
    releases[1]()
    await settle()
    // One lookup at the start, one per refresh.
    expect(lookups).toBe(3)
  })
})
