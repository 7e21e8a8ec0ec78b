// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../data/testing/testKit'
import { MANUAL_CHAPTERS_MOBILE } from '../ui/manual/manualChapters'
import { ManualScreen } from './ManualScreen'
import { SettingsScreen, type SettingsScreenProps } from './SettingsScreen'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let calls: string[]

beforeEach(() => {
  calls = []
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

function open(loginUser: string | null, props: Partial<SettingsScreenProps> = {}) {
  render(
    <SettingsScreen
      onOpen={(section) => calls.push(section)}
      onOpenManual={() => calls.push('manual')}
      loginUser={loginUser}
      onOpenLumoraLogin={() => calls.push('login')}
      onLumoraLogout={() => calls.push('logout')}
      {...props}
    />,
  )
}

describe('the 마이 tab', () => {
  it('opens each menu row, the help on its own screen', async () => {
    open(null)
    const rows = [...document.querySelectorAll<HTMLButtonElement>('.mobile-settings-row')]
    expect(rows.map((row) => row.textContent)).toEqual(['서식 · 테마', 'AI 설정', '서버 설정', '동기화', '도움말', '기능 개선 요청'])
    for (const row of rows) fireEvent.click(row)
    expect(calls).toEqual(['format', 'ai', 'server', 'sync', 'manual', 'feedback'])
    expect([...document.querySelectorAll('.mobile-settings-group-title')].map((node) => node.textContent)).toEqual(['설정', '고객지원'])
  })

  it('signed out, the whole account card opens the login', () => {
    open(null)
    fireEvent.click(screen.getByText('Lumora 임직원 전용 · 루모라 AI 사용 시에만 필요'))
    expect(calls).toEqual(['login'])
    expect(screen.queryByRole('button', { name: '로그아웃' })).toBeNull()
  })

  it('signed in, shows the id and logs out only once confirmed', () => {
    open('kim')
    expect(document.querySelector('.mobile-lumora-card')?.textContent).toBe('kim루모라 로그인됨로그아웃')
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true)
    fireEvent.click(screen.getByRole('button', { name: '로그아웃' }))
    expect(calls).toEqual([])
    fireEvent.click(screen.getByRole('button', { name: '로그아웃' }))
    expect(confirm).toHaveBeenCalledWith('로그아웃할까요? 루모라 AI 활성화도 함께 해제됩니다.')
    expect(calls).toEqual(['logout'])
  })

  it('shows the version the shell reports and drops the old debug switches', async () => {
    kit.bridge.handle('plugin:app|version', () => '1.5.2')
    localStorage.setItem('ln_inset_debug', '1')
    localStorage.setItem('ln_chat_debug', '1')
    localStorage.setItem('ln_last_alive', '5')
    open(null)
    expect(await screen.findByText('Orvane Note v1.5.2')).toBeTruthy()
    expect(['ln_inset_debug', 'ln_chat_debug', 'ln_last_alive'].map((key) => localStorage.getItem(key))).toEqual([null, null, '5'])
  })
})

describe('the phone help', () => {
  it('starts on the first mobile chapter and shows another from its tab, scrolled to the top', () => {
    render(<ManualScreen onBack={() => undefined} />)
    const tabs = screen.getAllByRole('tab')
    expect(tabs.map((tab) => tab.textContent)).toEqual(MANUAL_CHAPTERS_MOBILE.map((chapter) => chapter.title))
    const heading = () => document.querySelector('.mobile-manual-content h1')?.textContent
    expect(heading()).toBe(MANUAL_CHAPTERS_MOBILE[0].text.split('\n')[0].replace(/^# /, ''))
    const content = document.querySelector('.mobile-manual-content')!
    content.scrollTop = 300
    fireEvent.click(tabs[3])
    expect(heading()).toBe(MANUAL_CHAPTERS_MOBILE[3].text.split('\n')[0].replace(/^# /, ''))
    expect(tabs[3].getAttribute('aria-selected')).toBe('true')
    expect(document.querySelector('.mobile-manual-content')).not.toBe(content)
  })
})
