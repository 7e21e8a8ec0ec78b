import type { ReactNode } from 'react'
import { highlightRanges } from '../../data/search/matchDisplay'

/// The text with every hit of the terms in a bold `task-search-hl` element; unchanged without hits.
export function highlightText(text: string, terms: string[]): ReactNode {
  if (terms.length === 0) return text
  const ranges = highlightRanges(text, terms)
  if (ranges.length === 0) return text
  const pieces: ReactNode[] = []
  let at = 0
  for (const [start, end] of ranges) {
    if (start > at) pieces.push(text.slice(at, start))
    pieces.push(
      <b key={start} className="task-search-hl">
        {text.slice(start, end)}
      </b>,
    )
    at = end
  }
  if (at < text.length) pieces.push(text.slice(at))
  return pieces
}
