// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ProjectObject } from '../data/api'
import { useTestKit } from '../data/testing/testKit'
import { eventually } from '../ui/testing/eventually'
import { settle } from '../ui/testing/mount'
import { resetNoteListScroll } from './listScroll'
import { NoteListScreen, type NoteListScreenProps } from './NoteListScreen'
import { itemColorAt } from './noteListOrder'

vi.setConfig({ testTimeout: 30_000 })
useTestKit()
let folder: ProjectObject

beforeEach(async () => {
  folder = await api.createProject({ name: '여행' })
})
afterEach(async () => {
  cleanup()
  await settle()
  vi.restoreAllMocks()
})

function show(props: Partial<NoteListScreenProps> = {}) {
  const handlers = { onBack: vi.fn(), onOpen: vi.fn(), onOpenHidden: vi.fn(), onChanged: vi.fn(), onError: vi.fn() }
  const view = render(<NoteListScreen project={folder} accent={undefined} projectId={folder.id} hiddenOnly={false} {...handlers} {...props} />)
  return { ...view, ...handlers }
}

const rowTitles = () => Array.from(document.querySelectorAll('.mobile-item-row .mobile-row-title')).map((row) => row.textContent)

describe('phone note list', () => {
  it('lists the shown cards newest first in the row colours, and the hidden ones in their own list', async () => {
    const first = await api.createProjectItem(folder.id, { kind: 'memo', title: '처음', content: '' })
    await api.createProjectItem(folder.id, { kind: 'todo', title: '장보기', content: '- [x] 우유\n- [ ] 빵' })
    const hidden = await api.createProjectItem(folder.id, { kind: 'memo', title: '비밀', content: '' })
    await api.updateProjectItem(hidden.id, { hidden: true })
    const { unmount, onOpen } = show()
    await eventually('the rows', () => expect(rowTitles()).toEqual(['우유', '처음']))
    expect(document.querySelector('.mobile-todo-progress')?.textContent).toBe('1/2')
    const rows = document.querySelectorAll<HTMLElement>('.mobile-item-row')
    expect([rows[0].style.getPropertyValue('--board-accent'), rows[1].style.getPropertyValue('--board-accent')]).toEqual([itemColorAt(0), itemColorAt(1)])
    fireEvent.click(rows[1])
    expect(onOpen).toHaveBeenCalledWith(first.id, false)
    unmount()
    show({ hiddenOnly: true })
    await eventually('the hidden rows', () => expect(rowTitles()).toEqual(['비밀']))
    expect(document.querySelector('h1')?.textContent).toBe("'여행' 폴더의 숨긴 메모")
  })

  it('keeps its scroll offset across an unmount until the list is opened afresh', async () => {
    for (const title of ['가', '나', '다']) await api.createProjectItem(folder.id, { kind: 'memo', title, content: '' })
    const list = () => document.querySelector<HTMLElement>('.mobile-list')!
    const first = show()
    await eventually('the rows', () => expect(rowTitles()).toHaveLength(3))
    list().scrollTop = 120
    fireEvent.scroll(list())
    first.unmount()
    const second = show()
    await eventually('the offset back', () => expect(list().scrollTop).toBe(120))
    second.unmount()
    resetNoteListScroll(folder.id, false)
    show()
    await eventually('the rows', () => expect(rowTitles()).toHaveLength(3))
    expect(list().scrollTop).toBe(0)
  })

  it('creates a card of the chosen kind and opens it as fresh', async () => {
    const { onOpen } = show()
    fireEvent.click(screen.getByRole('button', { name: '할일 추가' }))
    await eventually('the card to open', () => expect(onOpen).toHaveBeenCalled())
    const [id, fresh] = onOpen.mock.calls[0]
    expect(fresh).toBe(true)
    expect((await api.getProjectItem(id)).kind).toBe('todo')
  })

  it.each([
    ['saves a new name on Enter', '  바다  ', 'Enter', '바다'],
    ['changes nothing for the same name', '여행', 'Enter', null],
    ['cancels on Escape', '산', 'Escape', null],
  ])('rename %s', async (_, typed, key, expected) => {
    const { onChanged } = show()
    const update = vi.spyOn(api, 'updateProject')
    fireEvent.click(screen.getByRole('button', { name: '폴더 관리' }))
    fireEvent.click(screen.getByRole('menuitem', { name: '이름 수정' }))
    const field = screen.getByPlaceholderText('폴더 이름')
    fireEvent.change(field, { target: { value: typed } })
    fireEvent.keyDown(field, { key })
    expect(screen.queryByPlaceholderText('폴더 이름')).toBeNull()
    if (expected === null) {
      await settle()
      expect(update).not.toHaveBeenCalled()
    } else {
      await eventually('the new name', () => expect(onChanged).toHaveBeenCalled())
      expect(update).toHaveBeenCalledWith(folder.id, { name: expected })
    }
  })

  it.each([
    ['an empty folder asks once', false, ["'여행' 폴더와 안의 메모가 모두 삭제됩니다. 계속할까요?"]],
    [
      'a folder whose sub-folder holds two memos names them in a second question',
      true,
      ["'여행' 폴더와 안의 메모가 모두 삭제됩니다. 계속할까요?", '⚠️ 폴더 안의 메모 2건이 전부 삭제됩니다. 정말 삭제할까요?'],
    ],
  ])('delete: %s', async (_, withMemos, questions) => {
    if (withMemos) {
      const sub = await api.createProject({ name: '하위', parent_id: folder.id })
      for (const title of ['하나', '둘']) await api.createProjectItem(sub.id, { kind: 'memo', title, content: '' })
    }
    const asked: string[] = []
    vi.spyOn(window, 'confirm').mockImplementation((question) => (asked.push(String(question)), true))
    const { onBack, onChanged } = show()
    fireEvent.click(screen.getByRole('button', { name: '폴더 관리' }))
    fireEvent.click(screen.getByRole('menuitem', { name: '폴더 삭제' }))
    await eventually('the screen to pop', () => expect(onBack).toHaveBeenCalled())
    expect(onChanged).toHaveBeenCalled()
    expect(asked).toEqual(questions)
    expect((await api.getProjects()).projects.some((project) => project.id === folder.id)).toBe(false)
  })
})
