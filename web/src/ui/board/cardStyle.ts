/// The inline style of a card on the canvas. A card at the default size leaves its size to the
/// stylesheet (`.board-canvas > .board-card`), so most cards carry only their place and tint.
import type { CSSProperties } from 'react'
import { CARD_H, CARD_W } from './boardConstants'
import type { Rect } from './boardGeometry'

/// Without `z` and `accent` the card keeps the stylesheet's stacking and tint.
export function cardStyle(rect: Rect, z?: number, accent?: string): CSSProperties {
  // Only the properties a card has are named: a mount clears every property it is given.
  const style: Record<string, string | number> = { left: rect.x, top: rect.y }
  if (rect.w !== CARD_W) style.width = rect.w
  if (rect.h !== CARD_H) style.height = rect.h
  if (z !== undefined) style.zIndex = z
  if (accent !== undefined) style['--board-accent'] = accent
  return style
}
