// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { STT_RESET_QUESTION, SttSettings } from './SttSettings'

vi.setConfig({ testTimeout: 30_000 })
useTestKit()

const keyField = () => screen.getByLabelText<HTMLInputElement>('OpenAI API Key')
const radio = (name: string) => screen.getByRole<HTMLInputElement>('radio', { name })
const searchKeySwitch = () => screen.getByRole<HTMLInputElement>('checkbox', { name: '사용' })
const saveButton = () => screen.getByRole<HTMLButtonElement>('button', { name: '저장' })

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

describe('SttSettings', () => {
  it('shows an unknown mode as Turn and the stored key masked while the search key is used', async () => {
    await updateAppSettings({ stt_mode: 'fast', stt_api_key: 'sk-abcdefgh' })
    render(<SttSettings />)
    await waitFor(() => expect(keyField().placeholder).toBe('sk-ab***'))
    expect(radio('Turn').checked).toBe(true)
    expect(screen.getByText(/OpenAI 턴 전사\(gpt-transcribe, 약 1\/4 비용\)/)).toBeTruthy()
    expect(searchKeySwitch().checked).toBe(true)
    expect(keyField().disabled).toBe(true)
    expect(saveButton().disabled).toBe(true)
  })

  it('writes the mode and the search-key switch at once', async () => {
    render(<SttSettings />)
    await waitFor(() => expect(keyField().placeholder).toBe('미설정'))
    fireEvent.click(radio('Live'))
    fireEvent.click(searchKeySwitch())
    await waitFor(async () => expect(await getAppSettings()).toMatchObject({ stt_mode: 'live', stt_use_search_key: '0' }))
    expect(screen.getByText(/OpenAI 실시간 전사\(gpt-live-transcribe\)/)).toBeTruthy()
    expect(keyField().disabled).toBe(false)
  })

  it('stores a typed key trimmed and refuses one of spaces only', async () => {
    await updateAppSettings({ stt_use_search_key: '0' })
    render(<SttSettings />)
    await waitFor(() => expect(keyField().disabled).toBe(false))
    fireEvent.change(keyField(), { target: { value: '   ' } })
    expect(saveButton().disabled).toBe(true)
    fireEvent.change(keyField(), { target: { value: '  sk-speech-key  ' } })
    fireEvent.click(saveButton())
    expect(await screen.findByText('저장됨')).toBeTruthy()
    expect((await getAppSettings()).stt_api_key).toBe('sk-speech-key')
    expect(keyField().value).toBe('')
    expect(keyField().placeholder).toBe('sk-sp***')
  })

  it('resets all three in one update once confirmed', async () => {
    await updateAppSettings({ stt_use_search_key: '0', stt_api_key: 'sk-own', stt_mode: 'live' })
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true)
    const update = vi.spyOn(api, 'updateAppSettings')
    render(<SttSettings />)
    await waitFor(() => expect(radio('Live').checked).toBe(true))
    fireEvent.click(screen.getByRole('button', { name: '초기화' }))
    await waitFor(() => expect(radio('Turn').checked).toBe(true))
    expect(confirm).toHaveBeenCalledWith(STT_RESET_QUESTION)
    expect(update.mock.calls).toEqual([[{ stt_api_key: '', stt_use_search_key: '1', stt_mode: 'turn' }]])
    expect(await getAppSettings()).toMatchObject({ stt_api_key: '', stt_use_search_key: '1', stt_mode: 'turn' })
    expect(searchKeySwitch().checked).toBe(true)
    expect(keyField().placeholder).toBe('미설정')
  })

  it('shows a change made by the chat while open', async () => {
    render(<SttSettings />)
    await waitFor(() => expect(radio('Turn').checked).toBe(true))
    await updateAppSettings({ stt_mode: 'live', stt_use_search_key: '0' })
    dispatchSettingsChanged(['stt_mode', 'stt_use_search_key'])
    await waitFor(() => expect(radio('Live').checked).toBe(true))
    expect(searchKeySwitch().checked).toBe(false)
  })

  it('shows a failed write and keeps the chosen value', async () => {
    vi.spyOn(api, 'updateAppSettings').mockRejectedValue(new Error('database is locked'))
    render(<SttSettings />)
    await waitFor(() => expect(radio('Turn').checked).toBe(true))
    fireEvent.click(radio('Live'))
    expect(await screen.findByText('database is locked')).toBeTruthy()
    expect(radio('Live').checked).toBe(true)
  })
})
