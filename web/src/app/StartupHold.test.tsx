// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { StartupHold } from './StartupHold'
import { setStartupStatus } from './startupStatus'
import { mount, type Mounted } from './testing/mount'

let mounted: Mounted
let pageKeys: number

const countKey = () => pageKeys++
const content = () => mounted.container.querySelector('.startup-content')!
const notice = () => mounted.container.querySelector('[role="alert"]')

function typeKey(): void {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true }))
}

beforeEach(() => {
  pageKeys = 0
  document.addEventListener('keydown', countKey)
  setStartupStatus({ phase: 'holding' })
  mounted = mount(
    <StartupHold>
      <button>새 카드</button>
    </StartupHold>,
  )
})
afterEach(() => {
  mounted.unmount()
  document.removeEventListener('keydown', countKey)
})

describe('StartupHold', () => {
  it('holds the view, shortcuts included, until the reconciliation has passed', () => {
    expect(content().hasAttribute('inert')).toBe(true)
    typeKey()
    expect(pageKeys).toBe(0)

    act(() => setStartupStatus({ phase: 'released' }))
    expect(content().hasAttribute('inert')).toBe(false)
    typeKey()
    expect(pageKeys).toBe(1)
    expect(notice()).toBeNull()
  })

  it('a failed chain releases the view and says so until the notice is closed', () => {
    act(() => setStartupStatus({ phase: 'failed', error: 'vault 폴더 생성 실패: Permission denied' }))
    expect(content().hasAttribute('inert')).toBe(false)
    typeKey()
    expect(pageKeys).toBe(1)
    expect(notice()!.textContent).toContain('노트 저장소와 동기화를 시작하지 못했습니다')
    expect(notice()!.textContent).toContain('vault 폴더 생성 실패: Permission denied')

    act(() => notice()!.querySelector('button')!.click())
    expect(notice()).toBeNull()
  })
})
