/// The icons every card shows, drawn once by the board and placed on each card by reference: a card
/// then costs two elements per icon instead of the icon's whole drawing, and the stylesheet gives
/// their size and fill, so each carries no more than its class and its reference.
import { MoreHorizontal, Star, StickyNote } from 'lucide-react'
import { IconSprite, SpriteIcon } from '../kit/iconSprite'

const ICONS = { memo: StickyNote, star: Star, menu: MoreHorizontal }

export type CardIconName = keyof typeof ICONS

const ID_PREFIX = 'board-card-icon-'

/// The drawings the cards' icons refer to, out of sight; the board renders it once.
export function CardIconSprite() {
  return <IconSprite icons={ICONS} prefix={ID_PREFIX} className="board-card-icon-sprite" />
}

export interface CardIconProps {
  name: CardIconName
  className?: string
}

/// One icon of the sprite: its size comes from the stylesheet (`.board-card-icon`), unfilled unless
/// a rule there fills it.
export function CardIcon({ name, className }: CardIconProps) {
  return <SpriteIcon id={ID_PREFIX + name} className={className ? `board-card-icon ${className}` : 'board-card-icon'} />
}
