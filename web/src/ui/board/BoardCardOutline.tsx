/// A card off screen while the board's first frame is painted: its frame only, in its place, until
/// the board fills it in right after. Being off screen, it goes without the card's stacking and tint.
import { memo } from 'react'
import type { ItemObject } from '../../data/api'
import type { Rect } from './boardGeometry'
import { cardStyle } from './cardStyle'

export interface BoardCardOutlineProps {
  item: ItemObject
  rect: Rect
}

function BoardCardOutlineView({ item, rect }: BoardCardOutlineProps) {
  return <div className={`board-card ${item.kind}`} data-item-id={item.id} style={cardStyle(rect)} />
}

export const BoardCardOutline = memo(BoardCardOutlineView)
