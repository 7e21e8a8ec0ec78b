/// Typo-tolerant matching: how close a term comes to its best matching stretch of a text.

/// Similarity from 0 to 1: one minus the edit distance between the term and its best matching
/// substring, over the term's length. Whitespace is ignored and case does not count.
export function fuzzyBestScore(term: string, text: string): number {
  const needle = term.replace(/\s+/g, '').toLowerCase()
  const hay = text.replace(/\s+/g, '').toLowerCase()
  if (!needle || !hay) return 0
  const length = needle.length
  // Column j holds the distance of the needle's first j characters to the best stretch ending here;
  // any text position may start a stretch, so row 0 costs nothing.
  let previous = Array.from({ length: length + 1 }, (_, j) => j)
  let current = new Array<number>(length + 1)
  let best = length
  for (const char of hay) {
    current[0] = 0
    for (let j = 1; j <= length; j++) {
      const substitute = previous[j - 1] + (needle[j - 1] === char ? 0 : 1)
      current[j] = Math.min(substitute, previous[j] + 1, current[j - 1] + 1)
    }
    if (current[length] < best) best = current[length]
    ;[previous, current] = [current, previous]
  }
  return Math.max(0, 1 - best / length)
}
