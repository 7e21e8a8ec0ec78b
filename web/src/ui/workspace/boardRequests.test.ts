import { beforeEach, describe, expect, it } from 'vitest'
import { api, type ProjectObject } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { createBoardRequests, type BoardRequestDeps } from './boardRequests'
import { createNoteHistory } from './noteHistory'
import type { BoardData } from './useWorkspaceData'

useTestKit()
let folder: ProjectObject
let board: BoardData | null
let log: string[]
let answers: boolean[]

function requests(change: Partial<BoardRequestDeps> = {}) {
  return createBoardRequests({
    folder: () => folder,
    board: () => board,
    setBoard: (next) => void (board = next(board)),
    reloadBoard: async () => {
      log.push('board')
      board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
    },
    reloadFolders: async () => void log.push('folders'),
    showError: (error) => void log.push(`toast ${error instanceof Error ? error.message : String(error)}`),
    confirm: async (message) => {
      log.push(`ask ${message}`)
      return answers.shift() ?? false
    },
    history: createNoteHistory(),
    clearCardDragHover: () => void log.push('hover cleared'),
    ...change,
  })
}

beforeEach(async () => {
  folder = await api.updateProject((await api.createProject({ name: '보드' })).id, { default_card_w: 300, default_card_h: 120 })
  board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
  log = []
  answers = []
})

describe('board requests', () => {
  it('creates a card after the last one, in the folder card size, and reloads board and folders', async () => {
    await api.createProjectItem(folder.id, { title: 'old', sort_order: 7 })
    board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
    const card = await requests().onCreateItem('memo', '  새 메모 ', { x: 10.6, y: 20.2 }, '본문')
    expect(card).toMatchObject({ kind: 'memo', title: '새 메모', content: '본문', sort_order: 8, pos_x: 11, pos_y: 20, card_w: 300, card_h: 120 })
    expect(log).toEqual(['board', 'folders'])
  })

  it.each([
    ['the text only: no folder reload', { title: '바뀐 제목' }, []],
    ['anything else reloads the folders', { completed: true }, ['folders']],
  ])('patches %s', async (_, patch, reloads) => {
    const card = await api.createProjectItem(folder.id, { title: 'a' })
    board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
    const answer = await requests().onPatchItem(card.id, patch)
    expect(board!.items.find((item) => item.id === card.id)).toEqual(answer)
    expect(answer).toMatchObject(patch)
    expect(log).toEqual(reloads)
  })

  it('clears a start date later than the new due date, and skips an unchanged date', async () => {
    const card = await api.createProjectItem(folder.id, { title: 'a', start_date: '2025-03-10', due_date: '2025-03-12' })
    const deps = requests()
    await deps.onDateBlur(card, 'due_date', '2025-03-12')
    expect(log).toEqual([])
    await deps.onDateBlur(card, 'due_date', '2025-03-05')
    expect(await api.getProjectItem(card.id)).toMatchObject({ start_date: null, due_date: '2025-03-05' })
  })

  it('deletes a card only after yes, and forgets it in the history', async () => {
    const card = await api.createProjectItem(folder.id, { title: '할 일' })
    const history = createNoteHistory()
    history.noteActivated({ projectId: folder.id, itemId: card.id })
    history.noteActivated({ projectId: folder.id, itemId: 999 })
    const deps = requests({ history })
    expect(await deps.onDeleteItem(card)).toBe(false)
    expect(log).toEqual(["ask '할 일' 항목을 삭제할까요?"])
    answers = [true]
    expect(await deps.onDeleteItem(card)).toBe(true)
    expect(log.slice(1)).toEqual(["ask '할 일' 항목을 삭제할까요?", 'board', 'folders'])
    expect(board!.items).toEqual([])
    expect(history.canGoBack()).toBe(false)
  })

  it('asks once for several cards', async () => {
    const cards = [await api.createProjectItem(folder.id, { title: 'a' }), await api.createProjectItem(folder.id, { title: 'b' })]
    answers = [true]
    expect(await requests().onDeleteItems(cards)).toBe(true)
    expect(log[0]).toBe('ask 선택한 2개 항목을 삭제할까요?')
    expect((await api.getProjectItems(folder.id)).items).toEqual([])
  })

  it('shows a refused dependency in the toast and answers false without reloading', async () => {
    const a = await api.createProjectItem(folder.id, { title: 'a' })
    const b = await api.createProjectItem(folder.id, { title: 'b' })
    const deps = requests()
    expect(await deps.onAddDep(a.id, b.id)).toBe(true)
    expect(await deps.onAddDep(b.id, a.id)).toBe(false)
    expect(log).toEqual(['board', 'toast Dependency would create a cycle'])
  })

  it('moves cards to another folder, but not to their own', async () => {
    const other = await api.createProject({ name: '다른' })
    const card = await api.createProjectItem(folder.id, { title: 'a' })
    const deps = requests()
    await deps.onMoveToProject([card.id], folder.id)
    expect(log).toEqual(['hover cleared'])
    await deps.onMoveToProject([card.id], other.id)
    expect((await api.getProjectItem(card.id)).project_id).toBe(other.id)
    expect(log).toEqual(['hover cleared', 'hover cleared', 'board', 'folders'])
  })

  describe('a memo picked for a card', () => {
    async function cardWithMemo() {
      const card = await api.createProjectItem(folder.id, { kind: 'todo', title: 'card', pos_x: 1000, pos_y: 300 })
      const memo = await api.createProjectItem(folder.id, { kind: 'memo', title: 'memo', pos_x: 40, pos_y: 40, card_w: 300 })
      board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
      return { card, memo }
    }

    it('is linked to the card and then placed left of it, as a hand move', async () => {
      const { card, memo } = await cardWithMemo()
      await requests().linkPickedMemo(card.id, memo)
      expect((await api.getProjectItems(folder.id)).deps.map((dep) => [dep.from_item_id, dep.to_item_id])).toEqual([[memo.id, card.id]])
      // The memo's own width of 300 keeps it 60 left of the card.
      expect(await api.getProjectItem(memo.id)).toMatchObject({ pos_x: 640, pos_y: 300, user_pos_x: 640, user_pos_y: 300 })
    })

    it('stays where it was when the link is refused', async () => {
      const { card, memo } = await cardWithMemo()
      await api.addProjectDep(memo.id, card.id)
      board = { ...(await api.getProjectItems(folder.id)), folderId: folder.id }
      log = []
      await requests().linkPickedMemo(card.id, memo)
      expect(log).toEqual(['toast Dependency would create a cycle'])
      expect(await api.getProjectItem(memo.id)).toMatchObject({ pos_x: 40, pos_y: 40 })
    })

    it('of another folder is cross-linked and shown beside the card on this board', async () => {
      const { card } = await cardWithMemo()
      const other = await api.createProject({ name: '다른' })
      const memo = await api.createProjectItem(other.id, { kind: 'memo', title: 'far', card_w: 400 })
      await requests().linkPickedMemo(card.id, memo)
      const data = await api.getProjectItems(folder.id)
      expect(data.cross_links.map((link) => [link.from_item_id, link.to_item_id])).toEqual([[memo.id, card.id]])
      expect(data.cross_positions).toEqual([{ item_id: memo.id, pos_x: 680, pos_y: 300 }])
    })
  })
})
