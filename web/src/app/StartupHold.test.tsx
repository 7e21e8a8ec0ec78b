// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { holdInputWhileStarting } from './inputHold'
import { StartupHold } from './StartupHold'
import { setStartupStatus } from '../ui/kit/startupStatus'
import { mount, type Mounted } from './testing/mount'

let mounted: Mounted
let releaseInput: () => void
// A workspace shortcut and a paste handler, added by the view after the boot installed the hold.
let seen: string[]
const record = (event: Event) => seen.push(event.type)

const content = () => mounted.container.querySelector('.startup-content')!
const notice = () => mounted.container.querySelector('[role="alert"]')

function typeAndPaste(): void {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true }))
  document.body.dispatchEvent(new Event('paste', { bubbles: true }))
}

beforeEach(() => {
  seen = []
  setStartupStatus({ phase: 'holding' })
  releaseInput = holdInputWhileStarting()
  window.addEventListener('keydown', record, true)
  document.addEventListener('paste', record)
  mounted = mount(
    <StartupHold>
      <button>새 카드</button>
    </StartupHold>,
  )
})
afterEach(() => {
  mounted.unmount()
  releaseInput()
  window.removeEventListener('keydown', record, true)
  document.removeEventListener('paste', record)
})

describe('the start-up hold', () => {
  it('holds the view and its shortcuts until the reconciliation has passed', () => {
    expect(content().hasAttribute('inert')).toBe(true)
    typeAndPaste()
    expect(seen).toEqual([])

    act(() => setStartupStatus({ phase: 'released' }))
    expect(content().hasAttribute('inert')).toBe(false)
    typeAndPaste()
    expect(seen).toEqual(['keydown', 'paste'])
    expect(notice()).toBeNull()
  })

  it('a failed chain releases the view and says so until the notice is closed', () => {
    act(() => setStartupStatus({ phase: 'failed', error: 'vault 폴더 생성 실패: Permission denied' }))
    expect(content().hasAttribute('inert')).toBe(false)
    typeAndPaste()
    expect(seen).toEqual(['keydown', 'paste'])
    expect(notice()!.textContent).toContain('노트 저장소와 동기화를 시작하지 못했습니다')
    expect(notice()!.textContent).toContain('vault 폴더 생성 실패: Permission denied')

    act(() => notice()!.querySelector('button')!.click())
    expect(notice()).toBeNull()
  })
})
