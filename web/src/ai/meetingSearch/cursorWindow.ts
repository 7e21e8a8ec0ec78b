/// The passage around the cursor that the keyword extraction looks at, widened to whole words
/// when a word boundary is near.

/// Characters a window edge may move to reach a word boundary.
export const WORD_SLACK = 15

const isWordChar = (char: string | undefined) => char !== undefined && !/\s/.test(char)

/// The text from cursor − radius to cursor + radius; an edge inside a word moves to that word's
/// boundary when it lies within `slack` characters (the text's ends count as boundaries).
export function sliceCursorWindow(text: string, cursor: number, radius: number, slack = WORD_SLACK): string {
  const at = Math.max(0, Math.min(text.length, Math.round(Number.isFinite(cursor) ? cursor : text.length)))
  let start = Math.max(0, at - radius)
  let end = Math.min(text.length, at + radius)
  if (start > 0 && isWordChar(text[start - 1]) && isWordChar(text[start])) {
    let back = start
    while (back > 0 && start - back < slack && isWordChar(text[back - 1])) back -= 1
    if (back === 0 || !isWordChar(text[back - 1])) start = back
  }
  if (end < text.length && isWordChar(text[end - 1]) && isWordChar(text[end])) {
    let forward = end
    while (forward < text.length && forward - end < slack && isWordChar(text[forward])) forward += 1
    if (forward === text.length || !isWordChar(text[forward])) end = forward
  }
  return text.slice(start, end)
}
