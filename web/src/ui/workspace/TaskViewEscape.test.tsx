// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { setStartupStatus } from '../kit/startupStatus'
import { useTestKit } from '../../data/testing/testKit'
import { TaskView } from './TaskView'

// The settings page exists only inside the shell.
vi.mock('../../data/runtime', async (original) => ({ ...(await original<typeof import('../../data/runtime')>()), IS_SHELL: true }))
vi.setConfig({ testTimeout: 30_000 })

useTestKit()
beforeEach(() => {
  localStorage.clear()
  setStartupStatus({ phase: 'done' })
})
afterEach(() => {
  cleanup()
})

it('Escape closes the todo panel over the settings page and leaves the page open, then closes the page', async () => {
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  await act(async () => fireEvent.click(screen.getByLabelText('설정')))
  await screen.findByText('API KEY')
  await act(async () => fireEvent.click(screen.getByLabelText('할일')))
  const panel = document.querySelector('.task-todo-panel')!
  await waitFor(() => expect(panel.classList.contains('open')).toBe(true))

  await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
  expect(panel.classList.contains('open')).toBe(false)
  expect(screen.queryByText('API KEY')).not.toBeNull()

  await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
  await waitFor(() => expect(screen.queryByText('API KEY')).toBeNull())
})

it('Ctrl+F with no editor opens the search overlay; Escape over the settings page closes only the overlay', async () => {
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  expect(fireEvent.keyDown(window, { key: 'f', ctrlKey: true })).toBe(false)
  const overlayInput = await waitFor(() => document.querySelector<HTMLInputElement>('.global-search-overlay input')!)
  expect(document.activeElement).toBe(overlayInput)
  await act(async () => fireEvent.change(overlayInput, { target: { value: '회의록' } }))
  overlayInput.setSelectionRange(3, 3)
  fireEvent.keyDown(window, { key: 'f', metaKey: true })
  expect([overlayInput.selectionStart, overlayInput.selectionEnd]).toEqual([0, 3])

  // The settings button lies under the overlay; a click there still reaches it.
  await act(async () => fireEvent.click(screen.getByLabelText('설정')))
  await screen.findByText('API KEY')
  await act(async () => fireEvent.keyDown(overlayInput, { key: 'Escape' }))
  expect(document.querySelector('.global-search-overlay')).toBeNull()
  expect(screen.queryByText('API KEY')).not.toBeNull()
})

it('F1 opens the manual and Escape closes it; the feedback dialog over the settings page takes Escape first', async () => {
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  await act(async () => fireEvent.keyDown(window, { key: 'F1' }))
  expect(await screen.findByRole('navigation', { name: '도움말 목차' })).not.toBeNull()
  await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
  expect(screen.queryByRole('navigation', { name: '도움말 목차' })).toBeNull()

  await act(async () => fireEvent.click(screen.getByLabelText('설정')))
  await screen.findByText('API KEY')
  await act(async () => fireEvent.click(screen.getByLabelText('기능 추가·수정 요청하기')))
  expect(screen.getByRole('dialog', { name: '기능 추가·수정 요청' })).not.toBeNull()
  await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
  expect(screen.queryByRole('dialog', { name: '기능 추가·수정 요청' })).toBeNull()
  expect(screen.queryByText('API KEY')).not.toBeNull()
  await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
  await waitFor(() => expect(screen.queryByText('API KEY')).toBeNull())
})
