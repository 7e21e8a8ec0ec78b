/// A card off screen while the board's first frame is painted: its frame only, in its place, until
/// the board fills it in right after.
import { memo } from 'react'
import type { ItemObject } from '../../data/api'
import type { Rect } from './boardGeometry'
import { cardStyle } from './cardStyle'

export interface BoardCardOutlineProps {
  item: ItemObject
  rect: Rect
  z: number | undefined
  accent: string
}

function BoardCardOutlineView({ item, rect, z, accent }: BoardCardOutlineProps) {
  return (
    <div
      className={`board-card ${item.kind}`}
      data-in-port={item.id}
      data-item-id={item.id}
      style={cardStyle(rect, z, accent)}
    />
  )
}

export const BoardCardOutline = memo(BoardCardOutlineView)
