/// The icons every card shows, drawn once by the board and placed on each card by reference.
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
  size: number
  className?: string
  fill?: string
}

/// One icon of the sprite, `size` pixels square, unfilled unless `fill` says otherwise (a
/// favourite's star is filled).
export function CardIcon({ name, ...icon }: CardIconProps) {
  return <SpriteIcon id={ID_PREFIX + name} {...icon} />
}
