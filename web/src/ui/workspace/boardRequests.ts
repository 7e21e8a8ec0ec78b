/// What the workspace does for each request of the board: a facade call, then a reload of what it
/// touched. Failures show in the toast; requests that answer then answer false or null.
import { api, type ItemBase, type ItemInput, type ItemObject, type PositionEntry, type ProjectObject } from '../../data/api'
import { storeItemDraft, type Draft, type DraftStored } from '../../data/draftSaver'
import type { ConfirmFn } from './confirmStack'
import { memoLinkPlacement } from './memoLinkPlacement'
import type { NoteHistory } from './noteHistory'
import type { BoardData } from './useWorkspaceData'

export interface BoardRequestDeps {
  /// The selected folder, read when a request runs.
  folder(): ProjectObject | null
  board(): BoardData | null
  setBoard(change: (board: BoardData | null) => BoardData | null): void
  reloadBoard(): Promise<void>
  reloadFolders(): Promise<unknown>
  showError(error: unknown): void
  confirm: ConfirmFn
  history: NoteHistory
  clearCardDragHover(): void
}

type Anchor = { x: number; y: number }

const replaceItem = (item: ItemObject) => (board: BoardData | null) =>
  board && board.folderId === item.project_id ? { ...board, items: board.items.map((i) => (i.id === item.id ? item : i)) } : board

export function createBoardRequests(deps: BoardRequestDeps) {
  const { showError } = deps
  const reloadBoth = async () => {
    await deps.reloadBoard()
    await deps.reloadFolders()
  }

  const addDep = async (from: number, to: number): Promise<boolean> => {
    try {
      await api.addProjectDep(to, from)
    } catch (error) {
      showError(error)
      return false
    }
    await deps.reloadBoard()
    return true
  }

  const addCrossLink = async (from: number, to: number, pos?: { itemId: number; x: number; y: number }) => {
    const folder = deps.folder()
    try {
      await api.addCrossLink(from, to)
      if (pos && folder) await api.upsertCrossLinkPosition(folder.id, pos.itemId, Math.round(pos.x), Math.round(pos.y))
      await deps.reloadBoard()
    } catch (error) {
      showError(error)
    }
  }

  const patchItem = async (id: number, patch: ItemInput): Promise<ItemObject | null> => {
    try {
      const item = await api.updateProjectItem(id, patch)
      deps.setBoard(replaceItem(item))
      // Anything beyond the text can change the folder's counts.
      if (Object.keys(patch).some((key) => key !== 'title' && key !== 'content')) await deps.reloadFolders()
      return item
    } catch (error) {
      showError(error)
      return null
    }
  }

  const deleteItems = async (items: ItemObject[], message: string, anchor?: Anchor): Promise<boolean> => {
    if (!(await deps.confirm(message, 'delete', anchor ? { anchor } : {}))) return false
    try {
      for (const item of items) {
        await api.deleteProjectItem(item.id)
        deps.history.removeItem(item.project_id, item.id)
      }
      return true
    } catch (error) {
      showError(error)
      return false
    } finally {
      await reloadBoth()
    }
  }

  return {
    onPatchItem: patchItem,
    /// An editor's title and content against the copy it started from; a card gone meanwhile is no
    /// failure (nothing is left to save).
    async onSaveDraft(id: number, draft: Draft, base: ItemBase): Promise<DraftStored> {
      try {
        const stored = await storeItemDraft(id, draft, base)
        if (stored !== 'gone') deps.setBoard(replaceItem(stored))
        return stored
      } catch (error) {
        showError(error)
        return null
      }
    },
    onMoveItem: (id: number, x: number, y: number) => patchItem(id, { pos_x: x, pos_y: y, user_pos_x: x, user_pos_y: y }),
    async onBulkMove(positions: PositionEntry[], user = false) {
      const folder = deps.folder()
      if (!folder || positions.length === 0) return
      const at = new Map(positions.map((p) => [p.item_id, p]))
      deps.setBoard((board) =>
        board && {
          ...board,
          items: board.items.map((item) => {
            const p = at.get(item.id)
            if (!p) return item
            return { ...item, pos_x: p.pos_x, pos_y: p.pos_y, ...(user ? { user_pos_x: p.pos_x, user_pos_y: p.pos_y } : {}) }
          }),
        },
      )
      try {
        await api.updateProjectItemPositions(folder.id, positions, user)
      } catch (error) {
        showError(error)
      }
    },
    onAddDep: addDep,
    async onRemoveDep(from: number, to: number) {
      try {
        await api.removeProjectDep(to, from)
        await deps.reloadBoard()
      } catch (error) {
        showError(error)
      }
    },
    async onDateBlur(item: ItemObject, field: 'due_date', value: string) {
      const next = value === '' ? null : value
      if (next === item[field]) return
      const patch: ItemInput = { due_date: next }
      if (next !== null && item.start_date !== null && item.start_date > next) patch.start_date = null
      await patchItem(item.id, patch)
    },
    async onCreateItem(kind: 'todo' | 'memo', title: string, pos?: Anchor, content?: string): Promise<ItemObject | null> {
      const folder = deps.folder()
      if (!folder) return null
      const orders = (deps.board()?.items ?? []).map((item) => item.sort_order)
      const input: ItemInput = { kind, title: title.trim(), sort_order: Math.max(0, ...orders) + 1 }
      if (content !== undefined) input.content = content
      if (pos) Object.assign(input, { pos_x: Math.round(pos.x), pos_y: Math.round(pos.y) })
      if (folder.default_card_w !== null) input.card_w = folder.default_card_w
      if (folder.default_card_h !== null) input.card_h = folder.default_card_h
      try {
        const item = await api.createProjectItem(folder.id, input)
        await reloadBoth()
        return item
      } catch (error) {
        showError(error)
        return null
      }
    },
    onDeleteItem: (item: ItemObject, anchor?: Anchor) => deleteItems([item], `'${item.title}' 항목을 삭제할까요?`, anchor),
    async onDeleteItems(items: ItemObject[]) {
      if (items.length === 0) return false
      const message = items.length === 1 ? `'${items[0].title}' 항목을 삭제할까요?` : `선택한 ${items.length}개 항목을 삭제할까요?`
      return deleteItems(items, message)
    },
    async onDiscardItem(id: number) {
      const folder = deps.folder()
      try {
        await api.deleteProjectItem(id)
        if (folder) deps.history.removeItem(folder.id, id)
      } catch (error) {
        showError(error)
      }
      await reloadBoth()
    },
    async onMoveToProject(ids: number[], target: number) {
      deps.clearCardDragHover()
      const folder = deps.folder()
      if (!folder || target === folder.id) return
      try {
        await api.moveProjectItems(target, ids)
        await reloadBoth()
      } catch (error) {
        showError(error)
      }
    },
    async onResizeItem(id: number, patch: ItemInput) {
      try {
        deps.setBoard(replaceItem(await api.updateProjectItem(id, patch)))
      } catch (error) {
        showError(error)
      }
    },
    async onSetFolderCardSize(size: { card_w: number | null; card_h: number | null }) {
      const folder = deps.folder()
      if (!folder) return
      try {
        await api.updateProject(folder.id, { default_card_w: size.card_w, default_card_h: size.card_h })
        await deps.reloadFolders()
      } catch (error) {
        showError(error)
      }
    },
    onAddCrossLink: addCrossLink,
    /// A card picked in the cross-link dialog: linked from the asking card and shown at the asked point.
    linkPickedCard: (from: number, card: ItemObject, at: { x: number; y: number }) => addCrossLink(from, card.id, { itemId: card.id, ...at }),
    /// A memo picked in the memo-link dialog: linked to the card and, once the link is stored, placed
    /// left of it below the memos linked before.
    async linkPickedMemo(cardId: number, memo: ItemObject) {
      const board = deps.board()
      const card = board?.items.find((item) => item.id === cardId)
      if (!board || !card) return
      const at = memoLinkPlacement(memo, card, {
        items: board.items,
        deps: board.deps,
        crossLinks: board.cross_links,
        externals: board.external_items,
      })
      if (memo.project_id !== card.project_id) {
        await addCrossLink(memo.id, card.id, at ? { itemId: memo.id, ...at } : undefined)
        return
      }
      if (!(await addDep(memo.id, card.id)) || !at) return
      await patchItem(memo.id, { pos_x: at.x, pos_y: at.y, user_pos_x: at.x, user_pos_y: at.y })
    },
    async onRemoveCrossLink(from: number, to: number) {
      try {
        await api.removeCrossLink(from, to)
        await deps.reloadBoard()
      } catch (error) {
        showError(error)
      }
    },
    async onMoveExternalItem(itemId: number, x: number, y: number) {
      const folder = deps.folder()
      if (!folder) return
      try {
        await api.upsertCrossLinkPosition(folder.id, itemId, Math.round(x), Math.round(y))
        await deps.reloadBoard()
      } catch (error) {
        showError(error)
      }
    },
    onSearchCardsSaved: () => deps.reloadBoard(),
  }
}

export type BoardRequests = ReturnType<typeof createBoardRequests>
