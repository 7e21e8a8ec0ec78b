/// Spans joined where they overlap or touch, so text several of them cover is redrawn once.
import type { Span } from './imageSpans'

/// The union of `spans` as disjoint spans in document order.
export function spanUnion(spans: readonly Span[]): Span[] {
  const sorted = [...spans].sort((a, b) => a.from - b.from)
  const union: Span[] = []
  for (const { from, to } of sorted) {
    const last = union[union.length - 1]
    if (last && from <= last.to) last.to = Math.max(last.to, to)
    else union.push({ from, to })
  }
  return union
}
