/// The icons every card shows, drawn once by the board and placed on each card by reference: a card
/// then costs two elements per icon instead of the icon's whole drawing.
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
          // The fill comes from each card's icon, which shows a favourite's star filled.
          return <Icon key={name} id={iconId(name)} fill="inherit" />
        })}
      </defs>
    </svg>
  )
}

export interface CardIconProps {
  name: CardIconName
  size: number
  className?: string
  fill?: string
}

/// One icon of the sprite, `size` pixels square, unfilled unless `fill` says otherwise.
export function CardIcon({ name, size, className, fill = 'none' }: CardIconProps) {
  return (
    <svg className={className ? `lucide ${className}` : 'lucide'} width={size} height={size} fill={fill} aria-hidden="true">
      <use href={`#${iconId(name)}`} width="100%" height="100%" />
    </svg>
  )
}
