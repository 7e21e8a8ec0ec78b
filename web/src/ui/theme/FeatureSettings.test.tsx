// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { dispatchSettingsChanged, onSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { click, mount, settle, type Mounted } from '../testing/mount'
import { FeatureSettings } from './FeatureSettings'

const kit = useTestKit()
let view: Mounted
let heard: string[][]
let stopHearing: () => void

beforeEach(() => {
  heard = []
  stopHearing = onSettingsChanged((keys) => heard.push(keys))
})
afterEach(async () => {
  await view.unmount()
  stopHearing()
})

function toggle(): HTMLInputElement {
  return view.container.querySelector('.task-toggle-switch input')!
}

function switchText(): string {
  return view.container.querySelector('.task-toggle-switch')!.textContent!
}

describe('FeatureSettings', () => {
  it.each([
    ['1', true],
    ['0', false],
    ['off', true],
  ])('a stored %j shows the switch %s', async (stored, on) => {
    await updateAppSettings({ editor_live_preview: stored })
    view = await mount(<FeatureSettings />)
    await settle()
    expect(toggle().checked).toBe(on)
    expect(switchText()).toBe(on ? '사용' : '사용 안 함')
  })

  it('turning it off writes "0" and then tells open editors', async () => {
    view = await mount(<FeatureSettings />)
    await settle()
    await click(toggle())
    expect(switchText()).toBe('사용 안 함')
    await settle()
    expect((await getAppSettings()).editor_live_preview).toBe('0')
    expect(heard).toEqual([['editor_live_preview']])
  })

  it('a failed write shows its message and keeps the new state, without telling the editors', async () => {
    view = await mount(<FeatureSettings />)
    await settle()
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database is locked'
    })
    await click(toggle())
    await settle()
    expect(toggle().checked).toBe(false)
    expect(view.container.querySelector('.task-settings-error')?.textContent).toBe('database is locked')
    expect(heard).toEqual([])
  })

  it('reads the setting again when it changed elsewhere', async () => {
    view = await mount(<FeatureSettings />)
    await settle()
    await updateAppSettings({ editor_live_preview: '0' })
    dispatchSettingsChanged(['editor_live_preview'])
    await settle()
    expect(toggle().checked).toBe(false)
  })
})
