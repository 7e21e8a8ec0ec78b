// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ProjectObject } from '../../data/api'
import { setStartupStatus } from '../kit/startupStatus'
import { useTestKit } from '../../data/testing/testKit'
import { settle } from '../testing/mount'
import { TaskView } from './TaskView'

// The first render pulls in the whole workspace and the migrations; a loaded machine needs time.
vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()

beforeEach(() => {
  localStorage.clear()
  setStartupStatus({ phase: 'done' })
})

afterEach(() => {
  cleanup()
})

const rowOf = (name: string) =>
  within(document.querySelector<HTMLElement>('.task-sidebar')!).getByText(name).closest<HTMLElement>('.task-project-row')!
const rowNames = () => [...document.querySelectorAll('.task-project-row .task-project-name')].map((node) => node.textContent)
const dialogMessages = () => [...document.querySelectorAll('.task-confirm-message')].map((node) => node.textContent)

async function startWith(names: string[], prepare: (folders: ProjectObject[]) => Promise<unknown> = async () => undefined) {
  const folders: ProjectObject[] = []
  for (const name of names) folders.push(await api.createProject({ name }))
  await prepare(folders)
  render(<TaskView />)
  await screen.findByRole('heading', { name: '홈' })
  return folders
}

async function pressConfirm(label: '삭제' | '취소') {
  const top = [...document.querySelectorAll<HTMLElement>('.task-confirm-modal')].at(-1)!
  await act(async () => fireEvent.click(within(top).getByText(label)))
}

describe('start', () => {
  it('shows home first and falls back to the first folder when the stored one was deleted', async () => {
    localStorage.setItem('task_selected_project', '999')
    const [first] = await startWith(['하나', '둘'])
    expect(screen.getByRole('heading', { name: '홈' })).toBeTruthy()
    await waitFor(() => expect(localStorage.getItem('task_selected_project')).toBe(String(first.id)))
    expect(rowOf('하나').classList.contains('selected')).toBe(true)
    // The selected folder's row leaves home and shows its header.
    await act(async () => fireEvent.click(rowOf('하나')))
    expect(screen.getByTitle('클릭하여 이름 수정').textContent).toBe('하나')
    // Another folder replaces the header rather than adding one.
    await act(async () => fireEvent.click(rowOf('둘')))
    expect(screen.getAllByTitle('클릭하여 이름 수정').map((node) => node.textContent)).toEqual(['둘'])
  })

  it('loads and selects nothing while the start-up chain holds the workspace', async () => {
    setStartupStatus({ phase: 'holding' })
    const folder = await api.createProject({ name: '나중에' })
    render(<TaskView />)
    // The fake SQL answers within promise chains, so one turn after them shows whether anything loaded.
    await settle()
    expect(screen.getByText('불러오는 중...')).toBeTruthy()
    expect(localStorage.getItem('task_selected_project')).toBeNull()
    expect((kit.sql.database().prepare('SELECT COUNT(*) AS n FROM projects').get() as { n: number }).n).toBe(1)
    await act(async () => setStartupStatus({ phase: 'released' }))
    await screen.findByRole('heading', { name: '홈' })
    await waitFor(() => expect(localStorage.getItem('task_selected_project')).toBe(String(folder.id)))
    // The inbox is created only now.
    await waitFor(() => expect((kit.sql.database().prepare('SELECT COUNT(*) AS n FROM projects').get() as { n: number }).n).toBe(2))
  })

  it('creates a folder from the input and selects it, ignoring Enter while composing', async () => {
    await startWith([])
    const input = screen.getByPlaceholderText('새 폴더...') as HTMLInputElement
    fireEvent.change(input, { target: { value: '  회의 🚀 ' } })
    await act(async () => fireEvent.keyDown(input, { key: 'Enter', isComposing: true }))
    expect((await api.getProjects()).count).toBe(0)
    await act(async () => fireEvent.keyDown(input, { key: 'Enter' }))
    await screen.findByTitle('클릭하여 이름 수정')
    const [created] = (await api.getProjects()).projects
    expect(created.name).toBe('회의 🚀')
    expect(input.value).toBe('')
    expect(rowOf('회의').querySelector('.emoji-in-text')?.textContent).toBe('🚀')
    expect(localStorage.getItem('task_selected_project')).toBe(String(created.id))
  })
})

describe('folder deletion', () => {
  it('asks twice over the open first dialog for a folder with cards, naming only non-zero counts', async () => {
    const [first] = await startWith(['남는 폴더', '지울 폴더'], async ([, doomed]) => {
      await api.createProjectItem(doomed.id, { kind: 'todo', title: 'a' })
      await api.createProjectItem(doomed.id, { kind: 'todo', title: 'b' })
    })
    await act(async () => fireEvent.click(rowOf('지울 폴더')))
    await act(async () => fireEvent.click(within(rowOf('지울 폴더')).getByLabelText('폴더 삭제')))
    expect(dialogMessages()).toEqual([
      "⚠️ '지울 폴더' 폴더를 삭제하면 폴더 안의 모든 메모·할 일이 전부 함께 삭제됩니다. 삭제된 데이터는 절대 복구할 수 없습니다. 정말 삭제할까요?",
    ])
    await pressConfirm('삭제')
    await waitFor(() => expect(dialogMessages()).toHaveLength(2))
    expect(dialogMessages()[1]).toBe('⚠️ 폴더 안의 할 일 2건이 전부 삭제됩니다. 정말 삭제할까요?')
    await pressConfirm('삭제')
    await waitFor(() => expect(rowNames()).toEqual(['남는 폴더']))
    expect(dialogMessages()).toEqual([])
    expect((await api.getProjects()).projects.map((folder) => folder.id)).toEqual([first.id])
    await waitFor(() => expect(localStorage.getItem('task_selected_project')).toBe(String(first.id)))
  })

  it('keeps the folder when the second question is declined, and names sub-folders in the first', async () => {
    await startWith(['상위'], async ([parent]) => {
      const child = await api.createProject({ name: '하위', parent_id: parent.id })
      await api.createProjectItem(child.id, { kind: 'memo', title: 'm' })
    })
    await act(async () => fireEvent.click(within(rowOf('상위')).getByLabelText('폴더 삭제')))
    expect(dialogMessages()[0]).toContain('모든 하위 폴더와 그 안의 메모·할 일이 전부 함께 삭제됩니다')
    await pressConfirm('삭제')
    await waitFor(() => expect(dialogMessages()[1]).toBe('⚠️ 폴더 안의 메모 1건이 전부 삭제됩니다. 정말 삭제할까요?'))
    await pressConfirm('취소')
    expect(dialogMessages()).toEqual([])
    expect((await api.getProjects()).count).toBe(2)
  })

  it('deletes an empty folder after one question', async () => {
    await startWith(['빈 폴더'])
    await act(async () => fireEvent.click(within(rowOf('빈 폴더')).getByLabelText('폴더 삭제')))
    await pressConfirm('삭제')
    await waitFor(() => expect(rowNames()).toEqual([]))
    expect((await api.getProjects()).count).toBe(0)
  })
})
