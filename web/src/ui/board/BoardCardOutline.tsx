/// A card off screen while the board's first frame is painted: its frame only, in its place, until
/// the board fills it in right after.
import { memo } from 'react'
import type { ItemObject } from '../../data/api'
import type { Rect } from './boardGeometry'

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
      style={{ left: rect.x, top: rect.y, width: rect.w, height: rect.h, zIndex: z, ['--board-accent' as string]: accent }}
    />
  )
}

export const BoardCardOutline = memo(BoardCardOutlineView)
