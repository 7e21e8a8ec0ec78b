/// The inline style of a card on the canvas. A card at the default size leaves its size to the
/// stylesheet (`.board-canvas > .board-card`), so most cards carry only their place and tint.
import type { CSSProperties } from 'react'
import { CARD_H, CARD_W } from './boardConstants'
import type { Rect } from './boardGeometry'

export const cardStyle = (rect: Rect, z: number | undefined, accent: string): CSSProperties => ({
  left: rect.x,
  top: rect.y,
  width: rect.w === CARD_W ? undefined : rect.w,
  height: rect.h === CARD_H ? undefined : rect.h,
  zIndex: z,
  ['--board-accent' as string]: accent,
})
