/// Where a memo linked to a card from the memo-link dialog goes: left of the card, below the memos
/// already linked to it, kept on the canvas.
import type { DepObject, ExternalItem, ItemObject } from '../../data/api'
import { CANVAS_H, CARD_H, CARD_W } from '../board/boardConstants'

type LinkEnds = Pick<DepObject, 'from_item_id' | 'to_item_id'>

/// Space between a memo and the next one below it, and between a memo and the card.
const MEMO_GAP_Y = 20
const MEMO_GAP_X = 60

/// The memo's corner, or null when the card has no place on the board. `cards` are the loaded
/// cards of the card's folder; `memo` is placed as it would be before its new link exists.
export function memoLinkPlacement(
  memo: Pick<ItemObject, 'id' | 'project_id' | 'card_w'>,
  card: Pick<ItemObject, 'id' | 'project_id' | 'pos_x' | 'pos_y'>,
  board: { items: readonly ItemObject[]; deps: readonly LinkEnds[]; crossLinks: readonly LinkEnds[]; externals: readonly Pick<ExternalItem, 'id' | 'kind'>[] },
): { x: number; y: number } | null {
  if (card.pos_x === null || card.pos_y === null) return null
  const width = memo.project_id === card.project_id && memo.card_w !== null ? memo.card_w : CARD_W
  const other = (link: LinkEnds) => (link.from_item_id === card.id ? link.to_item_id : link.to_item_id === card.id ? link.from_item_id : null)
  let dy = 0
  for (const dep of board.deps) {
    const linked = board.items.find((item) => item.id === other(dep))
    if (linked?.kind === 'memo') dy += (linked.card_h ?? CARD_H) + MEMO_GAP_Y
  }
  for (const link of board.crossLinks) {
    const linked = board.externals.find((external) => external.id === other(link))
    if (linked?.kind === 'memo') dy += CARD_H + MEMO_GAP_Y
  }
  return { x: Math.max(0, card.pos_x - width - MEMO_GAP_X), y: Math.min(card.pos_y + dy, CANVAS_H - CARD_H) }
}
