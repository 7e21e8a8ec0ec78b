/// Arranging the board's cards: by date or title into the visible area, back to the places the
/// user gave them, and one card's size applied to every card.
import { useState, type RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import { arrangeInView, cardComparator, type SortDirection, type SortKey } from './boardArrange'
import { cardSizePatch, type Size } from './boardGeometry'
import type { CardPlacement } from './useCardPlacement'
import { viewportOf } from './boardViewport'
import type { TaskBoardViewProps } from './boardController'

interface BoardArrangeDeps {
  props: TaskBoardViewProps
  placement: CardPlacement
  zoom: number
  scrollRef: RefObject<HTMLDivElement | null>
  wrapRef: RefObject<HTMLDivElement | null>
  topBarRef: RefObject<HTMLDivElement | null>
}

const sizeOnly = (rect: Size): Size => ({ w: rect.w, h: rect.h })

export function useBoardArrange({ props, placement, zoom, scrollRef, wrapRef, topBarRef }: BoardArrangeDeps) {
  const [sortState, setSortState] = useState<{ key: SortKey | 'user' | null; date: SortDirection | null; title: SortDirection | null }>({
    key: null,
    date: null,
    title: null,
  })
  const { visible, rectOf } = placement

  const arrange = (key: SortKey) => {
    const direction: SortDirection = sortState[key] === 1 ? -1 : 1
    setSortState((state) => ({ ...state, key, [key]: direction }))
    const compare = cardComparator(key, direction)
    const sorted = [...visible].sort(compare).map((item) => ({ id: item.id, ...sizeOnly(rectOf(item.id)) }))
    const wrap = wrapRef.current
    const bar = topBarRef.current
    const barBottom = wrap && bar ? bar.getBoundingClientRect().bottom - wrap.getBoundingClientRect().top : 0
    const placed = arrangeInView(sorted, viewportOf(scrollRef.current), zoom, barBottom)
    placement.movePositions([...placed].map(([id, rect]) => [id, { x: rect.x, y: rect.y }]))
    const resized = sorted.filter((card) => {
      const rect = placed.get(card.id)!
      return rect.w !== card.w || rect.h !== card.h
    })
    placement.setSizes(resized.map((card) => [card.id, sizeOnly(placed.get(card.id)!)]))
    props.controller.onBulkMove([...placed].map(([id, rect]) => ({ item_id: id, pos_x: rect.x, pos_y: rect.y })), false)
    for (const card of resized) props.controller.onResizeItem(card.id, cardSizePatch(sizeOnly(placed.get(card.id)!)))
  }

  const restoreUserPositions = () => {
    setSortState((state) => ({ ...state, key: 'user' }))
    const placed = visible.filter((item) => item.user_pos_x !== null && item.user_pos_y !== null)
    if (placed.length === 0) return
    const list = placed.map((item) => ({ item_id: item.id, pos_x: item.user_pos_x!, pos_y: item.user_pos_y! }))
    placement.movePositions(list.map((p) => [p.item_id, { x: p.pos_x, y: p.pos_y }]))
    props.controller.onBulkMove(list, false)
  }

  const applySizeToAll = async (item: ItemObject) => {
    const { w, h } = rectOf(item.id)
    if (!(await props.controller.onConfirm(`모든 카드 크기를 ${w}×${h}(으)로 일괄 적용할까요?`, 'apply'))) return
    const patch = cardSizePatch({ w, h })
    placement.setSizes(visible.map((card) => [card.id, { w, h }]))
    for (const card of visible) if (card.id !== item.id) props.controller.onResizeItem(card.id, patch)
    props.controller.onSetFolderCardSize(patch)
  }

  return {
    sortKey: sortState.key,
    nextDate: (sortState.date === 1 ? -1 : 1) as SortDirection,
    nextTitle: (sortState.title === 1 ? -1 : 1) as SortDirection,
    arrange,
    restoreUserPositions,
    applySizeToAll,
  }
}
