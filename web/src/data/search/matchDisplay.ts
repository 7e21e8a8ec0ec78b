/// Where a result's hits lie, for highlighting and for the excerpts shown under a result.

/// A hit as [start, end) character indexes.
export type HighlightRange = [start: number, end: number]

function distinctTerms(terms: string[]): string[] {
  return [...new Set(terms.map((term) => term.trim().toLowerCase()).filter(Boolean))]
}

/// Sorted, non-overlapping hit ranges of the terms; longer terms win over the shorter ones inside them.
export function highlightRanges(text: string, terms: string[], max = 40): HighlightRange[] {
  const lower = text.toLowerCase()
  const taken: HighlightRange[] = []
  const longestFirst = distinctTerms(terms).sort((a, b) => b.length - a.length)
  for (const term of longestFirst) {
    for (let at = lower.indexOf(term); at >= 0 && taken.length < max; at = lower.indexOf(term, at + term.length)) {
      const end = at + term.length
      if (!taken.some(([start, stop]) => at < stop && start < end)) taken.push([at, end])
    }
    if (taken.length >= max) break
  }
  return taken.sort((a, b) => a[0] - b[0])
}

/// Windows of the text around the terms' hits, joined with " / ", with ellipses where cut.
export function buildMatchExcerpts(text: string, terms: string[], width = 120, maxParts = 3): string {
  if (!text) return ''
  const lower = text.toLowerCase()
  const half = Math.floor(width / 2)
  const windows: HighlightRange[] = []
  for (const term of distinctTerms(terms)) {
    for (let at = lower.indexOf(term); at >= 0 && windows.length < maxParts * 3; at = lower.indexOf(term, at + term.length)) {
      const start = Math.max(0, at - half)
      windows.push([start, Math.min(text.length, start + width)])
    }
  }
  if (windows.length === 0) return text.length > width ? text.slice(0, width) + '…' : text
  windows.sort((a, b) => a[0] - b[0])
  const merged: HighlightRange[] = []
  for (const window of windows) {
    const previous = merged[merged.length - 1]
    if (previous && window[0] <= previous[1]) previous[1] = Math.max(previous[1], window[1])
    else merged.push([...window])
  }
  let budget = width * maxParts
  const pieces: string[] = []
  for (const [start, end] of merged.slice(0, maxParts)) {
    if (budget <= 0) break
    const stop = Math.min(end, start + budget)
    budget -= stop - start
    pieces.push((start > 0 ? '…' : '') + text.slice(start, stop) + (stop < text.length ? '…' : ''))
  }
  return pieces.join(' / ')
}
