// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ItemObject } from '../data/api'
import { itemIndex, noteGeneration } from '../data/ports/assistantServices'
import { updateAppSettings } from '../data/settings/settingsStore'
import { useTestKit } from '../data/testing/testKit'
import { createInboxTodo } from '../data/todos/todoOps'
import { eventually } from '../ui/testing/eventually'
import { settle } from '../ui/testing/mount'
import { NoteDetailScreen } from './NoteDetailScreen'
import { AUTOSAVE_MS } from './useNoteDraft'

vi.setConfig({ testTimeout: 30_000 })

useTestKit()
let folderId: number
let reindexed: number[]
let restorePort: () => void

beforeEach(async () => {
  folderId = (await api.createProject({ name: '작업' })).id
  reindexed = []
  restorePort = itemIndex.provide({ queueItemReindex: (id) => void reindexed.push(id) })
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
})

afterEach(async () => {
  cleanup()
  // The screen saves or deletes as it leaves; that work finishes against this test's store.
  await settle()
  vi.useRealTimers()
  vi.restoreAllMocks()
  restorePort()
})

const exists = (id: number) => api.getProjectItem(id).then(() => true, () => false)

async function open(item: ItemObject, fresh = false) {
  const onBack = vi.fn()
  const onOpenItem = vi.fn()
  const onError = vi.fn()
  const view = render(<NoteDetailScreen itemId={item.id} accent={undefined} fresh={fresh} onBack={onBack} onOpenItem={onOpenItem} onError={onError} />)
  await eventually('the card to load', () => expect(document.querySelector('.mobile-detail')).not.toBeNull())
  if (item.kind === 'todo') await eventually('the todo form to show', () => expect(document.querySelector('.mobile-checklist, [aria-label="상세내용"]')).not.toBeNull())
  return { ...view, onBack, onOpenItem, onError }
}

const back = () => fireEvent.click(screen.getAllByRole('button', { name: '뒤로' })[0])
const type = (label: string, value: string) => fireEvent.change(screen.getByRole('textbox', { name: label }), { target: { value } })

describe('leaving a fresh card', () => {
  it.each([
    ['back, untouched', 'back', ''],
    ['back, one space typed', 'back', ' '],
    ['unmount, untouched', 'unmount', ''],
    ['unmount, one space typed', 'unmount', ' '],
  ])('a blank new memo is deleted on %s', async (_, road, typed) => {
    const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '', content: '' })
    const { onBack, unmount } = await open(memo, true)
    if (typed) type('내용', typed)
    if (road === 'back') {
      back()
      await eventually('the screen to pop', () => expect(onBack).toHaveBeenCalled())
      expect(await exists(memo.id)).toBe(false)
    } else {
      unmount()
    }
    await eventually('the card to be gone', async () => expect(await exists(memo.id)).toBe(false))
    await eventually('the re-index after leaving', () => expect(reindexed).toEqual(road === 'unmount' ? [memo.id] : []))
  })

  it('keeps a fresh memo that got a title, saving it on unmount', async () => {
    const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '', content: '' })
    const { unmount } = await open(memo, true)
    type('제목', '회의록')
    unmount()
    await eventually('the title to be stored', async () => expect((await api.getProjectItem(memo.id)).title).toBe('회의록'))
    await eventually('the re-index', () => expect(reindexed).toEqual([memo.id]))
  })

  it('survives the mount, unmount and mount of development mode without deleting the fresh card', async () => {
    const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '', content: '' })
    render(<NoteDetailScreen itemId={memo.id} accent={undefined} fresh onBack={vi.fn()} onOpenItem={vi.fn()} onError={vi.fn()} />, {
      reactStrictMode: true,
    })
    await eventually('the card to load', () => expect(document.querySelector('.mobile-detail')).not.toBeNull())
    await settle()
    expect(await exists(memo.id)).toBe(true)
  })
})

describe('saving a memo', () => {
  it('saves 2 s after typing stops and not before', async () => {
    const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '메모', content: '첫 줄' })
    await open(memo)
    fireEvent.click(screen.getByRole('button', { name: '편집' }))
    type('내용', '첫 줄\n둘째 줄')
    await act(async () => void (await vi.advanceTimersByTimeAsync(AUTOSAVE_MS - 100)))
    type('내용', '첫 줄\n둘째 줄!')
    await act(async () => void (await vi.advanceTimersByTimeAsync(AUTOSAVE_MS - 100)))
    expect((await api.getProjectItem(memo.id)).content).toBe('첫 줄')
    expect(screen.getByRole('button', { name: '저장' })).toBeTruthy()
    await act(async () => void (await vi.advanceTimersByTimeAsync(100)))
    await eventually('the autosave', async () => expect((await api.getProjectItem(memo.id)).content).toBe('첫 줄\n둘째 줄!'))
    await eventually('the button to say it is stored', () => expect(screen.getByRole('button', { name: '저장됨' })).toBeTruthy())
  })

  it('types a tab character for Tab in the body, replacing the selection', async () => {
    const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '', content: 'ab cd' })
    await open(memo)
    fireEvent.click(screen.getByRole('button', { name: '편집' }))
    const body = screen.getByRole<HTMLTextAreaElement>('textbox', { name: '내용' })
    body.setSelectionRange(2, 3)
    fireEvent.keyDown(body, { key: 'Tab' })
    expect(body.value).toBe('ab\tcd')
    expect(body.selectionStart).toBe(3)
    fireEvent.keyDown(body, { key: 'Tab', shiftKey: true })
    expect(body.value).toBe('ab\tcd')
  })
})

describe('a todo card', () => {
  async function todo(content: string, completed = false) {
    const card = await api.createProjectItem(folderId, { kind: 'todo', title: '장보기', content })
    return completed ? api.updateProjectItem(card.id, { completed: true }) : card
  }

  it('back with text in the add field adds it on top, reopens the completed card and saves before popping', async () => {
    const card = await todo('- [x] 우유', true)
    let storedAtPop: Promise<ItemObject> | null = null
    const { onBack } = await open(card)
    onBack.mockImplementation(() => void (storedAtPop = api.getProjectItem(card.id)))
    fireEvent.change(screen.getByPlaceholderText('할 일 추가... (Enter)'), { target: { value: '  빵  ' } })
    back()
    await eventually('the screen to pop', () => expect(storedAtPop).not.toBeNull())
    const stored = await storedAtPop!
    expect(stored.content).toMatch(/^- \[ \] 빵 <!--created:[^>]+-->\n- \[x\] 우유/)
    expect(stored.completed).toBe(false)
  })

  it('sends the completed flag at once when the last entry is ticked, and clears it when one is unticked', async () => {
    const card = await todo('- [x] 우유\n- [ ] 빵')
    await open(card)
    const update = vi.spyOn(api, 'updateProjectItem')
    const checks = () => screen.getAllByRole('button', { name: /^완료/ })
    fireEvent.click(checks()[1])
    await eventually('the completed flag to be stored', async () => expect((await api.getProjectItem(card.id)).completed).toBe(true))
    expect(update.mock.calls).toEqual([[card.id, { completed: true }]])
    // The ticked content itself waits for the autosave.
    expect((await api.getProjectItem(card.id)).content).toBe('- [x] 우유\n- [ ] 빵')
    fireEvent.click(checks()[0])
    await eventually('the flag to be cleared', () => expect(update.mock.calls[1]).toEqual([card.id, { completed: false }]))
  })

  it('adds an entry on Enter and keeps a space typed at the end of an entry', async () => {
    const card = await todo('- [ ] 우유')
    await open(card)
    const add = screen.getByPlaceholderText('할 일 추가... (Enter)')
    fireEvent.change(add, { target: { value: '빵' } })
    fireEvent.keyDown(add, { key: 'Enter' })
    const entries = () => screen.getAllByRole<HTMLTextAreaElement>('textbox', { name: '할 일' }).map((area) => area.value)
    expect(entries()).toEqual(['빵', '우유'])
    fireEvent.change(screen.getAllByRole('textbox', { name: '할 일' })[1], { target: { value: '우유 ' } })
    expect(entries()).toEqual(['빵', '우유 '])
  })
})

describe('an inbox todo', () => {
  it('keeps its free-text detail as text, never as checklist entries, and saves it as typed', async () => {
    const detail = '회의 전에 자료 확인\n- 예산표 첨부'
    const card = await createInboxTodo({ title: '준비', detail, due: null, showOnCalendar: false })
    await open(card)
    expect(document.querySelector('.mobile-checklist')).toBeNull()
    expect(screen.queryByRole('button', { name: /^완료/ })).toBeNull()
    const area = screen.getByRole<HTMLTextAreaElement>('textbox', { name: '상세내용' })
    expect(area.value).toBe(detail)
    type('상세내용', `${detail}\n- 회의실 예약`)
    await act(async () => void vi.advanceTimersByTime(AUTOSAVE_MS))
    await eventually('the detail to be saved', async () => expect((await api.getProjectItem(card.id)).content).toBe(`${detail}\n- 회의실 예약`))
  })
})

describe('hiding', () => {
  it('hides the cards the links lead to from this one, and not those leading to it', async () => {
    const make = (title: string, kind: 'todo' | 'memo' = 'todo') => api.createProjectItem(folderId, { kind, title, content: '' })
    const memo = await make('메모', 'memo')
    const [first, second, third, before, apart] = [await make('하나'), await make('둘'), await make('셋'), await make('앞'), await make('따로')]
    // addProjectDep(target, source)
    await api.addProjectDep(first.id, memo.id)
    await api.addProjectDep(second.id, memo.id)
    await api.addProjectDep(third.id, second.id)
    await api.addProjectDep(memo.id, before.id)
    await open(memo)
    const hiddenTitles = async () =>
      (await api.getProjectItems(folderId)).items.filter((item) => item.hidden).map((item) => item.title).sort().join(' ')
    fireEvent.click(screen.getByRole('button', { name: '더보기' }))
    fireEvent.click(screen.getByRole('menuitem', { name: '숨김' }))
    await eventually('four cards to be hidden', async () => expect(await hiddenTitles()).toBe(['메모', '하나', '둘', '셋'].sort().join(' ')))
    expect(apart.hidden).toBe(false)
    fireEvent.click(screen.getByRole('button', { name: '더보기' }))
    fireEvent.click(screen.getByRole('menuitem', { name: '숨김 해제' }))
    await eventually('all of them to show again', async () => expect(await hiddenTitles()).toBe(''))
  })
})

describe('AI actions of a memo', () => {
  interface Pending {
    resolve(value: { title: string; items: string[] }): void
  }

  it('lets only the later of two quick todo requests reach the preview, then makes a linked todo card', async () => {
    const pending: Pending[] = []
    const restore = noteGeneration.provide({
      generateTodoChecklist: () => new Promise((resolve) => pending.push({ resolve })),
      organizeMeetingNotes: () => Promise.reject(new Error('unused')),
      generateNoteTitle: () => Promise.reject(new Error('unused')),
    })
    try {
      const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '회의', content: '우유 사고 빵 굽기' })
      const { onOpenItem } = await open(memo)
      fireEvent.click(screen.getByRole('button', { name: '할일 생성' }))
      fireEvent.click(screen.getByRole('button', { name: '할일 생성' }))
      await eventually('both requests', () => expect(pending).toHaveLength(2))
      await act(async () => pending[1].resolve({ title: '새 할일', items: ['우유', '빵'] }))
      await act(async () => pending[0].resolve({ title: '옛 답', items: ['늦은 답'] }))
      await eventually('the later answer', () => expect(screen.getByText('빵')).toBeTruthy())
      expect(screen.queryByText('늦은 답')).toBeNull()
      fireEvent.click(screen.getByRole('button', { name: '적용' }))
      await eventually('the new card to open', () => expect(onOpenItem).toHaveBeenCalled())
      const { items, deps } = await api.getProjectItems(folderId)
      const created = items.find((item) => item.id === onOpenItem.mock.calls[0][0])!
      expect([created.kind, created.title, created.content]).toEqual(['todo', '새 할일', '- [ ] 우유\n- [ ] 빵'])
      expect(deps.map((dep) => [dep.from_item_id, dep.to_item_id])).toEqual([[memo.id, created.id]])
    } finally {
      restore()
    }
  })

  it('organises with the preset picked in the sheet and stores the result at once', async () => {
    const organize = vi.fn(async () => ({ title: '정리된 제목', content: '## 정리\n- 우유' }))
    const restore = noteGeneration.provide({
      generateTodoChecklist: () => Promise.reject(new Error('unused')),
      organizeMeetingNotes: organize,
      generateNoteTitle: () => Promise.reject(new Error('unused')),
    })
    try {
      await updateAppSettings({ organize_presets: JSON.stringify([{ id: 'p1', title: '회의록', instruction: '결정 사항 위주로' }]) })
      const memo = await api.createProjectItem(folderId, { kind: 'memo', title: '', content: '우유 얘기' })
      await open(memo)
      fireEvent.click(screen.getByRole('button', { name: 'AI 정리' }))
      await eventually('the preset sheet', () => expect(screen.getByRole('dialog', { name: '요약지침 선택' })).toBeTruthy())
      fireEvent.click(screen.getByRole('button', { name: '회의록' }))
      await eventually('the preview', () => expect(screen.getByRole('button', { name: '적용' })).toBeTruthy())
      expect(organize).toHaveBeenCalledWith('우유 얘기', '결정 사항 위주로', { generateTitle: true })
      fireEvent.click(screen.getByRole('button', { name: '적용' }))
      await eventually('the organised memo to be stored', async () => {
        const stored = await api.getProjectItem(memo.id)
        expect([stored.title, stored.content]).toEqual(['정리된 제목', '## 정리\n- 우유'])
      })
    } finally {
      restore()
    }
  })
})
