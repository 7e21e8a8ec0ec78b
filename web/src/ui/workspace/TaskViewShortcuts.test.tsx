// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { useImperativeHandle } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import type { TaskBoardViewProps } from '../board/TaskBoardView'
import { withWorkspaceTestKit } from '../testing/workspaceTestKit'
import { TaskView } from './TaskView'

// A board that only gives its handle, so that the shortcuts' calls can be seen.
const hooks = vi.hoisted(() => ({ create: vi.fn(), clipboardTodo: vi.fn() }))
vi.mock('../board/TaskBoardView', () => ({
  TaskBoardView(props: TaskBoardViewProps) {
    useImperativeHandle(props.ref, () => ({ createCard: hooks.create, clipboardTodo: hooks.clipboardTodo, openItem: () => false }))
    return <div className="board-wrap" />
  },
}))

vi.setConfig({ testTimeout: 30_000 })

withWorkspaceTestKit()
beforeEach(() => {
  hooks.create.mockClear()
  hooks.clipboardTodo.mockClear()
})
afterEach(() => vi.unstubAllGlobals())

async function showBoard() {
  const folder = await api.createProject({ name: 'Work' })
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  await act(async () => fireEvent.click(within(document.querySelector<HTMLElement>('.task-sidebar')!).getByText(folder.name)))
  await waitFor(() => expect(document.querySelector('.board-wrap')).not.toBeNull())
}

function clipboardAnswers(read: () => Promise<string>) {
  vi.stubGlobal('navigator', { ...navigator, clipboard: { readText: read } })
}

describe('board shortcuts', () => {
  it('Ctrl+N asks the board for a memo', async () => {
    await showBoard()
    expect(fireEvent.keyDown(window, { key: 'n', ctrlKey: true })).toBe(false)
    expect(hooks.create).toHaveBeenCalledWith('memo')
  })

  it.each([
    ['text on the clipboard goes to the clipboard-todo hook, trimmed', async () => '  회의 준비\n ', '회의 준비'],
    ['a blank clipboard makes an empty todo', async () => ' \n ', null],
    ['an unreadable clipboard makes an empty todo', async () => Promise.reject(new Error('denied')), null],
  ])('Ctrl+T: %s', async (_name, read, handed) => {
    clipboardAnswers(read)
    await showBoard()
    expect(fireEvent.keyDown(window, { key: 't', metaKey: true })).toBe(false)
    if (handed === null) {
      await waitFor(() => expect(hooks.create).toHaveBeenCalledWith('todo'))
      expect(hooks.clipboardTodo).not.toHaveBeenCalled()
    } else {
      await waitFor(() => expect(hooks.clipboardTodo).toHaveBeenCalledWith(handed))
      expect(hooks.create).not.toHaveBeenCalled()
    }
  })
})

describe('the search overlay', () => {
  it("keeps Ctrl+N from the board while open, and opening a found card closes it and shows the card's folder", async () => {
    const other = await api.createProject({ name: 'Minutes' })
    await api.createProjectItem(other.id, { kind: 'memo', title: '주간 회의록', content: '3월 회의' })
    await showBoard()
    fireEvent.keyDown(window, { key: 'f', ctrlKey: true })
    const overlayInput = await waitFor(() => document.querySelector<HTMLInputElement>('.global-search-overlay input')!)
    expect(fireEvent.keyDown(window, { key: 'n', ctrlKey: true })).toBe(true)
    expect(hooks.create).not.toHaveBeenCalled()

    await act(async () => fireEvent.change(overlayInput, { target: { value: '회의록' } }))
    const row = await waitFor(() => within(document.querySelector<HTMLElement>('.global-search-modal')!).getByText('주간'), { timeout: 5_000 })
    await act(async () => fireEvent.click(row))
    expect(document.querySelector('.global-search-overlay')).toBeNull()
    await waitFor(() => expect(document.querySelector('.task-sidebar .selected, .task-sidebar [aria-current="true"]')?.textContent).toContain('Minutes'))
  })
})
