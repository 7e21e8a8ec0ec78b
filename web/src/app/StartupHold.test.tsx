// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { holdInputWhileStarting } from './inputHold'
import { StartupHold } from './StartupHold'
import { setStartupStatus } from '../ui/kit/startupStatus'
import { mount, type Mounted } from '../ui/testing/mount'

let mounted: Mounted
let releaseInput: () => void
// A workspace shortcut and a paste handler, added by the view after the boot installed the hold.
let seen: string[]
const record = (event: Event) => seen.push(event.type)

const content = () => mounted.container.querySelector('.startup-content')!
const notice = () => mounted.container.querySelector('[role="alert"]')
const rebuiltNotice = () => mounted.container.querySelector('[data-testid="database-rebuilt-notice"]')

function typeAndPaste(): void {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', ctrlKey: true, bubbles: true }))
  document.body.dispatchEvent(new Event('paste', { bubbles: true }))
}

beforeEach(async () => {
  seen = []
  setStartupStatus({ phase: 'holding' })
  releaseInput = holdInputWhileStarting()
  window.addEventListener('keydown', record, true)
  document.addEventListener('paste', record)
  mounted = await mount(
    <StartupHold>
      <button>새 카드</button>
    </StartupHold>,
  )
})
afterEach(async () => {
  await mounted.unmount()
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

  it('tells of a database made anew after damage, with the kept file, through the later phases until closed', () => {
    const kept = '/home/u/.config/com.lumora.orvanenote/lumora-note.db.damaged-1765000000000'
    act(() => setStartupStatus({ phase: 'holding', damagedDatabase: kept }))
    expect(rebuiltNotice()!.getAttribute('role')).toBe('alert')
    expect(rebuiltNotice()!.textContent).toContain('데이터베이스 파일이 손상되어 새로 만들었고')
    expect(rebuiltNotice()!.textContent).toContain(kept)
    // The button closes it even while the workspace is held.
    expect(rebuiltNotice()!.closest('[inert]')).toBeNull()

    act(() => setStartupStatus({ phase: 'failed', error: 'vault 스캔 실패', damagedDatabase: kept }))
    expect(rebuiltNotice()).not.toBeNull()
    expect(mounted.container.querySelectorAll('[role="alert"]')).toHaveLength(2)

    act(() => rebuiltNotice()!.querySelector('button')!.click())
    expect(rebuiltNotice()).toBeNull()
    expect(notice()!.textContent).toContain('노트 저장소와 동기화를 시작하지 못했습니다')
    act(() => setStartupStatus({ phase: 'done', damagedDatabase: kept }))
    expect(rebuiltNotice()).toBeNull()
  })

  it('a start without a rebuild shows no rebuild notice', () => {
    act(() => setStartupStatus({ phase: 'done' }))
    expect(rebuiltNotice()).toBeNull()
  })
})
