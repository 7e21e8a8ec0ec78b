/// A saved search card shown over the memo that found it: its title, summary and sources.
import type { SearchCardObject } from '../../data/api'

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
      {card.sources.length > 0 && (
        <ul className="board-memo-popover-sources">
          {card.sources.map((source, index) => (
            <li key={index}>
              <a href={source.url} target="_blank" rel="noreferrer">
                {source.title || source.url}
              </a>
            </li>
          ))}
        </ul>
      )}
    </div>
  )
}
