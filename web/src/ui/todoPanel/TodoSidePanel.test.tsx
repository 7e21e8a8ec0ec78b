// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { ensureInboxProject } from '../../data/facade/inboxProject'
import { useTestKit } from '../../data/testing/testKit'
import { settle } from '../testing/mount'
import { TodoSidePanel } from './TodoSidePanel'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()

beforeEach(() => {
  localStorage.clear()
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

// A body of 240 pixels, which jsdom would otherwise report as unsized: twenty rows of 24.
function bodyOfTwentyRows() {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('task-todo-body') ? 240 : 0
  })
}

const titles = () => [...document.querySelectorAll('.task-todo-body .task-todo-title')].map((node) => node.textContent)

describe('TodoSidePanel', () => {
  it('closes the confirmation, the form, the picker, the menu and only then the panel on Escape', async () => {
    const folder = await api.createProject({ name: 'Work' })
    await api.createProjectItem(folder.id, { kind: 'todo', title: 'Plan', content: '- [ ] step' })
    localStorage.setItem('todo_panel_folder_id', String(folder.id))
    const onClose = vi.fn()
    render(<TodoSidePanel open onClose={onClose} />)
    await screen.findByText('step')
    fireEvent.click(document.querySelector('.task-todo-folder-select')!)
    fireEvent.click(screen.getByText('다른 폴더…'))
    await screen.findByPlaceholderText('폴더 검색')
    fireEvent.click(screen.getByText('할일카드 추가'))
    fireEvent.click(screen.getAllByLabelText('삭제')[0])
    expect(screen.getByText('이 항목을 삭제할까요?')).toBeTruthy()

    const shown = () =>
      ['.task-todo-confirm', '.task-todo-form', '.task-todo-picker', '.task-todo-folder-menu']
        .filter((selector) => document.querySelector(selector))
        .join(' ') + (onClose.mock.calls.length ? ' closed' : '')
    const steps: string[] = []
    for (let i = 0; i < 5; i++) {
      fireEvent.keyDown(window, { key: 'Escape' })
      steps.push(shown().trim())
    }
    expect(steps).toEqual([
      '.task-todo-form .task-todo-picker .task-todo-folder-menu',
      '.task-todo-picker .task-todo-folder-menu',
      '.task-todo-folder-menu',
      '',
      'closed',
    ])
  })

  it('drops a refresh answer that a newer refresh overtook', async () => {
    const inbox = await ensureInboxProject()
    await api.createProjectItem(inbox.id, { kind: 'todo', title: 'old' })
    // The first read of the inbox's cards answers with what it read, but only when released.
    const held: (() => void)[] = []
    let holdNext = true
    kit.bridge.handle('plugin:sql|select', async (payload) => {
      const answer = await kit.sql.invoke('plugin:sql|select', payload as Record<string, unknown>)
      if (holdNext && String((payload as { query: string }).query).includes('WHERE pi.project_id = ?')) {
        holdNext = false
        await new Promise<void>((release) => held.push(release))
      }
      return answer
    })
    render(<TodoSidePanel open onClose={() => undefined} />)
    await waitFor(() => expect(held).toHaveLength(1))
    fireEvent.click(screen.getByText('할일 추가'))
    fireEvent.change(screen.getByPlaceholderText('제목'), { target: { value: 'new' } })
    fireEvent.click(screen.getByText('추가'))
    await waitFor(() => expect(titles().sort()).toEqual(['new', 'old']))
    await act(async () => held[0]())
    // The overtaken answer is handled within promise chains, all run by the next turn.
    await settle()
    expect(titles().sort()).toEqual(['new', 'old'])
  })

  it('names and stores a folder picked while it has no open todos', async () => {
    const folder = await api.createProject({ name: 'Quiet 🌙' })
    render(<TodoSidePanel open onClose={() => undefined} />)
    fireEvent.click(document.querySelector('.task-todo-folder-select')!)
    fireEvent.click(screen.getByText('다른 폴더…'))
    fireEvent.change(await screen.findByPlaceholderText('폴더 검색'), { target: { value: 'quiet' } })
    fireEvent.click(document.querySelector('.task-todo-picker .task-todo-folder-option')!)
    await screen.findByText('이 폴더에 남은 할일 카드가 없습니다.')
    expect(document.querySelector('.task-todo-folder-select')!.textContent).toBe('Quiet 🌙')
    expect(localStorage.getItem('todo_panel_folder_id')).toBe(String(folder.id))
  })

  it('shows a deleted folder as the facade error under the label "폴더"', async () => {
    localStorage.setItem('todo_panel_folder_id', '999')
    render(<TodoSidePanel open onClose={() => undefined} />)
    expect((await screen.findByText('Project 999 not found')).className).toBe('task-todo-error')
    expect(document.querySelector('.task-todo-folder-select')!.textContent).toBe('폴더')
  })

  it('draws the open todos that fill the panel and a panel more, and more as it scrolls', async () => {
    bodyOfTwentyRows()
    const inbox = await ensureInboxProject()
    for (let i = 0; i < 50; i++) await api.createProjectItem(inbox.id, { kind: 'todo', title: `todo ${i}` })
    localStorage.setItem('todo_panel_folder_id', 'inbox')
    render(<TodoSidePanel open onClose={() => undefined} />)
    await waitFor(() => expect(titles()).toHaveLength(20))
    expect(document.querySelector<HTMLElement>('.task-todo-rest')!.style.height).toBe(`${30 * 24}px`)
    const body = document.querySelector<HTMLElement>('.task-todo-body')!
    await act(async () => {
      body.scrollTop = 480
      fireEvent.scroll(body)
    })
    expect(titles()).toHaveLength(40)
  })

  it("counts a card's head and each of its entries as rows of the window", async () => {
    bodyOfTwentyRows()
    const folder = await api.createProject({ name: 'Work' })
    for (const card of ['a', 'b', 'c', 'd']) {
      const entries = [1, 2, 3, 4, 5].map((n) => `- [ ] ${card}${n}`).join('\n')
      await api.createProjectItem(folder.id, { kind: 'todo', title: card, content: entries })
    }
    localStorage.setItem('todo_panel_folder_id', String(folder.id))
    render(<TodoSidePanel open onClose={() => undefined} />)
    // Three whole cards of six rows, then the fourth one's head and first entry.
    await waitFor(() => expect(titles()).toHaveLength(20))
    expect(titles().slice(-3)).toEqual(['c5', 'd', 'd1'])
    expect(document.querySelector<HTMLElement>('.task-todo-rest')!.style.height).toBe(`${4 * 24}px`)
    const body = document.querySelector<HTMLElement>('.task-todo-body')!
    await act(async () => {
      body.scrollTop = 240
      fireEvent.scroll(body)
    })
    expect(titles().slice(-5)).toEqual(['d1', 'd2', 'd3', 'd4', 'd5'])
    expect(document.querySelector('.task-todo-rest')).toBeNull()
  })
})
