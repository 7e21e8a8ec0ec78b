// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { TURN_RT_MODEL } from './sttConfig'
import type { SttRtEvent } from './sttRtEvent'
import { DISPOSE_LINGER_MS } from './useVoiceMemo'
import { LISTENING_TEXT, VoiceMemoModal } from './VoiceMemoModal'

vi.setConfig({ testTimeout: 30_000 })
const kit = useTestKit()

let recordings: number
beforeEach(async () => {
  recordings = 0
  kit.bridge.handle('stt_rt_start', () => ++recordings)
  kit.bridge.handle('stt_rt_stop', () => null)
  await updateAppSettings({ stt_use_search_key: '0', stt_api_key: 'sk-voice' })
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

const calls = (cmd: string) => kit.bridge.calls.filter((call) => call.cmd === cmd)
const unlistens = () => calls('plugin:event|unlisten').length

async function shellSays(...events: SttRtEvent[]) {
  for (const event of events) kit.bridge.emitFromShell('stt-rt', { session: recordings, ...event })
  // The bridge delivers events on a timer, which a test on fake timers runs by hand.
  if (vi.isFakeTimers()) await act(async () => vi.advanceTimersByTime(0))
  await act(() => kit.bridge.settle())
}

async function openModal() {
  const appended: string[] = []
  const onClose = vi.fn()
  render(<VoiceMemoModal onAppend={(piece) => appended.push(piece)} onClose={onClose} />)
  await screen.findByText(LISTENING_TEXT)
  return { appended, onClose, dialog: screen.getByRole('dialog', { name: '음성 메모' }) }
}

describe('VoiceMemoModal', () => {
  it('listens on opening with the speech key and gathers the finished pieces', async () => {
    const { appended, dialog } = await openModal()
    expect(calls('stt_rt_start').map((call) => call.payload)).toEqual([{ apiKey: 'sk-voice', model: TURN_RT_MODEL }])
    expect(document.activeElement).toBe(dialog)
    await shellSays({ kind: 'committed', item: 'a' }, { kind: 'delta', item: 'a', text: '회의를' })
    expect(screen.getByText('회의를')).toBeTruthy()
    await shellSays({ kind: 'completed', item: 'a', text: ' 회의를 시작합니다 ' }, { kind: 'completed', item: 'b', text: '안건은 둘입니다' })
    expect(appended).toEqual([' 회의를 시작합니다 ', '안건은 둘입니다'])
    expect(dialog.querySelector('.voice-memo-final')?.textContent).toBe('회의를 시작합니다 안건은 둘입니다')
    await shellSays({ kind: 'level', rms: 1250, voiced: true })
    const dot = dialog.querySelector<HTMLElement>('.voice-memo-dot')!
    expect(dot.style.getPropertyValue('--voice-level')).toBe('0.5')
    expect(dot.classList.contains('voiced')).toBe(true)
  })

  it('pauses and resumes in the same session, keeping the text gathered before', async () => {
    await openModal()
    await shellSays({ kind: 'completed', item: 'a', text: '첫 문장' })
    fireEvent.click(screen.getByRole('button', { name: '일시정지' }))
    await waitFor(() => expect(calls('stt_rt_stop')).toHaveLength(1))
    expect(screen.getByText('일시정지', { selector: '.voice-memo-status' })).toBeTruthy()
    fireEvent.click(screen.getByRole('button', { name: '재개' }))
    await screen.findByText(LISTENING_TEXT)
    // The paused recording's end comes after the resume and must not stop it.
    kit.bridge.emitFromShell('stt-rt', { kind: 'closed', session: 1 })
    await act(() => kit.bridge.settle())
    expect(screen.getByText('듣는 중', { selector: '.voice-memo-status' })).toBeTruthy()
    expect(document.querySelector('.voice-memo-error')).toBeNull()
    expect(calls('stt_rt_start')).toHaveLength(2)
    expect(calls('plugin:event|listen')).toHaveLength(1)
    expect(screen.getByText('첫 문장')).toBeTruthy()
  })

  it.each([
    ['완료', () => fireEvent.click(screen.getByRole('button', { name: '완료' }))],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: '닫기' }))],
    ['Escape', () => fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })],
    ['a press on the backdrop', () => fireEvent.pointerDown(document.querySelector('.voice-memo-overlay')!)],
  ])('closes with %s, stopping the shell', async (_name, closeIt) => {
    const { onClose } = await openModal()
    closeIt()
    expect(onClose).toHaveBeenCalledTimes(1)
    await waitFor(() => expect(calls('stt_rt_stop')).toHaveLength(1))
  })

  it('hands out the last piece that arrives within the linger after closing, and nothing after it', async () => {
    const { appended, onClose } = await openModal()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.click(screen.getByRole('button', { name: '완료' }))
    expect(onClose).toHaveBeenCalled()
    cleanup()
    await act(async () => vi.advanceTimersByTime(DISPOSE_LINGER_MS - 100))
    await shellSays({ kind: 'committed', item: 'z' }, { kind: 'completed', item: 'z', text: '마지막 말' })
    expect(appended).toEqual(['마지막 말'])
    expect(unlistens()).toBe(0)
    await act(async () => vi.advanceTimersByTime(100))
    expect(unlistens()).toBe(1)
    await shellSays({ kind: 'completed', item: 'y', text: '너무 늦은 말' })
    expect(appended).toEqual(['마지막 말'])
  })

  it('shows a start failure in its error line', async () => {
    kit.bridge.handle('stt_rt_start', () => {
      throw '이미 녹음 중입니다'
    })
    render(<VoiceMemoModal onAppend={() => undefined} onClose={() => undefined} />)
    expect(await screen.findByText('이미 녹음 중입니다')).toBeTruthy()
    expect(screen.getByRole('button', { name: '재개' })).toBeTruthy()
  })
})
