/// The icons every card shows, drawn once by the board and placed on each card by reference: a card
/// then costs two elements per icon instead of the icon's whole drawing, and the stylesheet gives
/// their size and fill, so each carries no more than its class and its reference.
import { MoreHorizontal, Star, StickyNote } from 'lucide-react'

const ICONS = { memo: StickyNote, star: Star, menu: MoreHorizontal }

export type CardIconName = keyof typeof ICONS

const iconId = (name: CardIconName) => `board-card-icon-${name}`

/// The drawings the cards' icons refer to, out of sight; the board renders it once.
export function CardIconSprite() {
  return (
    <svg className="board-card-icon-sprite" width={0} height={0} aria-hidden="true" style={{ position: 'absolute' }}>
      <defs>
        {(Object.keys(ICONS) as CardIconName[]).map((name) => {
          const Icon = ICONS[name]
          // The fill comes from each card's icon, which shows a favourite's star filled; the drawing
          // takes the size of the icon that refers to it.
          return <Icon key={name} id={iconId(name)} fill="inherit" width="100%" height="100%" />
        })}
      </defs>
    </svg>
  )
}

export interface CardIconProps {
  name: CardIconName
  className?: string
}

/// One icon of the sprite: its size comes from the stylesheet (`.board-card-icon`), unfilled unless
/// a rule there fills it.
export function CardIcon({ name, className }: CardIconProps) {
  return (
    <svg className={className ? `lucide board-card-icon ${className}` : 'lucide board-card-icon'} aria-hidden="true">
      <use href={`#${iconId(name)}`} />
    </svg>
  )
}
