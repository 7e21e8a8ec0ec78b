// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { ServerSettings } from './ServerSettings'

// A machine busy with both time-zone runs is slow, not wrong: queries wait for the page, not the clock.
vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()

function input(): HTMLInputElement {
  return screen.getByLabelText('서버 주소')
}
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

describe('ServerSettings', () => {
  it('shows the effective address and stores the typed one cleaned, with Enter', async () => {
    await updateAppSettings({ server_url: 'https://old.example.com' })
    render(<ServerSettings />)
    await waitFor(() => expect(input().value).toBe('https://old.example.com'))
    fireEvent.change(input(), { target: { value: '  note.example.com//  ' } })
    fireEvent.keyDown(input(), { key: 'Enter' })
    expect(await screen.findByText('저장됨')).toBeTruthy()
    expect((await getAppSettings()).server_url).toBe('https://note.example.com')
    expect(input().value).toBe('https://note.example.com')
  })

  it('hides "저장됨" two seconds after the last save', async () => {
    render(<ServerSettings />)
    await waitFor(() => expect(kit.bridge.calls.some((call) => call.cmd === 'plugin:sql|select')).toBe(true))
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.click(screen.getByRole('button', { name: '저장' }))
    // The save runs on promises alone; one turn of the event loop lets it finish.
    await act(() => new Promise((resolve) => setImmediate(resolve)))
    expect(screen.queryByText('저장됨')).not.toBeNull()
    await act(async () => vi.advanceTimersByTime(1999))
    expect(screen.queryByText('저장됨')).not.toBeNull()
    await act(async () => vi.advanceTimersByTime(1))
    expect(screen.queryByText('저장됨')).toBeNull()
  })

  it('keeps the typed text and shows the failure', async () => {
    render(<ServerSettings />)
    await waitFor(() => expect(kit.bridge.calls.some((call) => call.cmd === 'plugin:sql|select')).toBe(true))
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'database is locked'
    })
    fireEvent.change(input(), { target: { value: 'note.example.com' } })
    fireEvent.click(screen.getByRole('button', { name: '저장' }))
    expect(await screen.findByText('database is locked')).toBeTruthy()
    expect(input().value).toBe('note.example.com')
    expect(screen.queryByText('저장됨')).toBeNull()
  })
})
