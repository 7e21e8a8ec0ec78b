// @vitest-environment jsdom
import { EditorView } from '@codemirror/view'
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { getAppHost } from '../../ai/appHost'
import { api, type ProjectObject } from '../../data/api'
import { writeLastView } from '../lastViews'
import '../testing/jsdomLayout'
import { withWorkspaceTestKit } from '../testing/workspaceTestKit'
import { TaskView } from './TaskView'

// The first render pulls in the whole workspace and the migrations; a loaded machine needs time.
vi.setConfig({ testTimeout: 30_000 })

const kit = withWorkspaceTestKit()

const sidebarRow = (name: string) =>
  within(document.querySelector<HTMLElement>('.task-sidebar')!).getByText(name).closest<HTMLElement>('.task-project-row')!
const storedContent = (id: number) =>
  (kit().sql.database().prepare('SELECT content FROM project_items WHERE id = ?').get(id) as { content: string }).content
const editing = () => {
  const context = getAppHost()!.getScreenContext()
  return context.screen === 'folder' ? context.editing?.itemId ?? null : null
}

/// Starts the workspace on home, with `folder` selected underneath.
async function startOn(folder: ProjectObject) {
  localStorage.setItem('task_selected_project', String(folder.id))
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  await waitFor(() => expect(sidebarRow(folder.name).classList.contains('selected')).toBe(true))
}

async function showBoard(folder: ProjectObject) {
  await act(async () => fireEvent.click(sidebarRow(folder.name)))
  await screen.findByTitle('클릭하여 이름 수정')
  // The board comes in a chunk of its own, and its cards with the folder's data.
  await waitFor(() => expect(document.querySelector('.board-wrap')).not.toBeNull())
}

const cardOnBoard = async (id: number) => {
  await waitFor(() => expect(document.querySelector(`.board-card[data-item-id="${id}"]`)).not.toBeNull())
  return document.querySelector<HTMLElement>(`.board-card[data-item-id="${id}"]`)!
}

describe('side panel to board and sidebar', () => {
  it('an entry added in the todo panel under home reaches the board and the counts, and a tick there keeps it', async () => {
    const folder = await api.createProject({ name: 'Work' })
    const card = await api.createProjectItem(folder.id, { kind: 'todo', title: 'Plan', content: '- [ ] 첫 단계' })
    localStorage.setItem('todo_panel_folder_id', String(folder.id))
    await startOn(folder)

    await act(async () => fireEvent.click(screen.getByLabelText('할일')))
    const panel = document.querySelector<HTMLElement>('.task-todo-panel')!
    await within(panel).findByText('첫 단계')
    await act(async () => fireEvent.click(within(panel).getByLabelText('항목 추가')))
    fireEvent.change(within(panel).getByPlaceholderText('제목'), { target: { value: '둘째 단계' } })
    await act(async () => fireEvent.click(within(panel).getByText('추가')))
    await waitFor(() => expect(storedContent(card.id)).toContain('둘째 단계'))
    // A second card from the panel changes the folder's count in the sidebar.
    const addCard = within(panel).getByText<HTMLButtonElement>('할일카드 추가')
    await waitFor(() => expect(addCard.disabled).toBe(false))
    await act(async () => fireEvent.click(addCard))
    fireEvent.change(within(panel).getByPlaceholderText('제목'), { target: { value: 'Review' } })
    await act(async () => fireEvent.click(within(panel).getByText('카드 추가')))
    await waitFor(() => expect(sidebarRow('Work').querySelector('.task-project-count')?.textContent).toBe('2'))

    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
    await showBoard(folder)
    const shown = await cardOnBoard(card.id)
    expect([...shown.querySelectorAll('.board-card-check span')].map((node) => node.textContent)).toEqual(['둘째 단계', '첫 단계'])
    await act(async () => fireEvent.click(shown.querySelectorAll('input[type="checkbox"]')[1]))
    await waitFor(() => expect(storedContent(card.id)).toMatch(/^- \[ \] 둘째 단계.*\n- \[x\] 첫 단계 <!--done:/))
  })

  it('a memo ticked on the board keeps every other line of its markdown', async () => {
    const folder = await api.createProject({ name: 'Notes' })
    const content = '# 회의\n\n본문 [링크](https://example.com)\n\n- [ ] 첫째\n- [ ] 둘째\n\n| a | b |\n| - | - |\n| 1 | 2 |'
    const memo = await api.createProjectItem(folder.id, { kind: 'memo', title: '회의록', content })
    await startOn(folder)
    await showBoard(folder)
    const boxes = (await cardOnBoard(memo.id)).querySelectorAll('input[type="checkbox"]')
    await act(async () => fireEvent.click(boxes[1]))
    await waitFor(() => expect(storedContent(memo.id)).not.toBe(content))
    expect(storedContent(memo.id).replace(/ <!--done:[^>]*-->/, '')).toBe(content.replace('- [ ] 둘째', '- [x] 둘째'))
  })
})

describe('board', () => {
  it("takes the folder's palette colour, not the colour stored in its row", async () => {
    await api.createProject({ name: 'First' })
    const second = await api.createProject({ name: 'Second', color: '#ff0000' })
    await startOn(second)
    await showBoard(second)
    expect(document.querySelector<HTMLElement>('.board-wrap')!.style.getPropertyValue('--board-accent')).toBe('var(--folder-color-1)')
  })
})

describe('editor routing and history', () => {
  async function openWithEditor(texts: string[]) {
    const folder = await api.createProject({ name: 'Notes' })
    const memos = []
    for (const [index, text] of texts.entries()) memos.push(await api.createProjectItem(folder.id, { kind: 'memo', title: `memo ${index}`, content: text }))
    writeLastView(folder.id, { itemId: memos[0].id, fullscreen: false })
    await startOn(folder)
    await showBoard(folder)
    await waitFor(() => expect(document.querySelector('.cm-editor')).not.toBeNull())
    return { folder, memos }
  }

  it.each([['ctrlKey'], ['metaKey']])('%s with A and F reach the editor that had focus last', async (modifier) => {
    await openWithEditor(['hello world'])
    const view = EditorView.findFromDOM(document.querySelector<HTMLElement>('.cm-editor')!)!
    ;(document.activeElement as HTMLElement | null)?.blur()

    expect(fireEvent.keyDown(document.body, { key: 'a', [modifier]: true })).toBe(false)
    expect(view.state.selection.main).toMatchObject({ from: 0, to: 'hello world'.length })
    expect(fireEvent.keyDown(document.body, { key: 'f', [modifier]: true })).toBe(false)
    await waitFor(() => expect(document.querySelector('.editor-find-bar')).not.toBeNull())
  })

  it('Alt+Left and Alt+Right walk back and forth between the opened notes', async () => {
    const { folder, memos } = await openWithEditor(['first', 'second'])
    await waitFor(() => expect(editing()).toBe(memos[0].id))
    await act(async () => void getAppHost()!.navigate({ kind: 'note', projectId: folder.id, noteId: memos[1].id }))
    await waitFor(() => expect(editing()).toBe(memos[1].id))

    await act(async () => fireEvent.keyDown(window, { key: 'ArrowLeft', altKey: true }))
    await waitFor(() => expect(editing()).toBe(memos[0].id))
    await act(async () => fireEvent.keyDown(window, { key: 'ArrowRight', altKey: true }))
    await waitFor(() => expect(editing()).toBe(memos[1].id))
  })
})
