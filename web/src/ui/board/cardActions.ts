/// What a card's own boxes, star and menu do: each a pure change of the card's data, sent to the host.
import type { DepObject, ItemObject } from '../../data/api'
import { hideLinkedCards } from '../../data/boardGraph'
import { itemDisplayLabel } from '../../data/checklist'
import { cardTickPatch } from '../../data/memoTasks'
import type { BoardController } from './boardController'
import type { CardHandlers } from './cardHandlers'

export type CardActions = Pick<
  CardHandlers,
  'toggleChecklistItem' | 'toggleFavorite' | 'cardMenuClick' | 'menuCopy' | 'menuHide' | 'menuApplySize' | 'openExternalItem' | 'menuDelete'
>

export interface CardActionDeps {
  controller: BoardController
  items: ItemObject[]
  deps: DepObject[]
  /// Opens the card's menu, or closes it when given its id again; null closes any.
  toggleMenu(id: number | null): void
  touch(id: number): void
  showHideNotice(text: string): void
  applySizeToAll(item: ItemObject): Promise<unknown>
  /// The card was deleted: its editor goes without saving.
  forgetEditor(id: number): void
}

/// Hides or restores the card and every card below it along the dependency edges; answers how many
/// cards below it changed.
export async function setHiddenWithDescendants(deps: Pick<CardActionDeps, 'controller' | 'items' | 'deps'>, item: ItemObject, hidden: boolean) {
  const patchItem = deps.controller.onPatchItem
  await patchItem(item.id, { hidden })
  return hideLinkedCards(item.id, hidden, deps.items, deps.deps, patchItem)
}

export function createCardActions(deps: CardActionDeps): CardActions {
  const { controller } = deps
  return {
    toggleChecklistItem(item, index) {
      const patch = cardTickPatch(item, index)
      if (patch) void controller.onPatchItem(item.id, patch)
    },
    toggleFavorite: (item) => void controller.onPatchItem(item.id, { favorite: !item.favorite }),
    cardMenuClick(id) {
      deps.touch(id)
      deps.toggleMenu(id)
    },
    menuCopy(item) {
      deps.toggleMenu(null)
      navigator.clipboard?.writeText(item.content).catch(() => undefined)
    },
    menuHide(item) {
      deps.toggleMenu(null)
      void setHiddenWithDescendants(deps, item, true).then((count) =>
        deps.showHideNotice(`'${itemDisplayLabel(item)}' 카드가 숨김 처리되었습니다${count > 0 ? ` (연결된 하위 카드 ${count}개 포함)` : ''}`),
      )
    },
    menuApplySize(item) {
      deps.toggleMenu(null)
      void deps.applySizeToAll(item)
    },
    openExternalItem: (folderId, itemId) => controller.onOpenExternalItem(folderId, itemId),
    menuDelete(item, anchor) {
      deps.toggleMenu(null)
      void controller.onDeleteItem(item, anchor).then((deleted) => {
        if (deleted) deps.forgetEditor(item.id)
      })
    },
  }
}
