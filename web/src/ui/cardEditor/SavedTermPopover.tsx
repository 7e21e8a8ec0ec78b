/// A saved search card shown over the memo that found it: its title, summary and sources.
import type { SearchCardObject } from '../../data/api'
import { SourceLinks } from '../kit/SourceLinks'

export interface PopoverPlace {
  card: SearchCardObject
  left: number
  top: number
}

export function SavedTermPopover({ place }: { place: PopoverPlace }) {
  const { card, left, top } = place
  return (
    <div
      className="board-memo-popover"
      style={{ left, top }}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
    >
      <div className="board-memo-popover-title">{card.title || card.keyword}</div>
      {card.summary && <div className="board-memo-popover-summary">{card.summary}</div>}
      <SourceLinks sources={card.sources} className="board-memo-popover-sources" />
    </div>
  )
}
