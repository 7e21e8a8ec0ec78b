const WHITE_SPACE = /\s/

/// The text to insert for a dictated transcript between `before` and `after` (the characters
/// around the selection, "" at the document's ends): trimmed, with a space on each side that
/// touches other text. "" when nothing was said.
export function transcriptInsertion(before: string, after: string, transcript: string): string {
  const text = transcript.trim()
  if (!text) return ''
  const lead = before && !WHITE_SPACE.test(before) ? ' ' : ''
  const trail = after && !WHITE_SPACE.test(after) ? ' ' : ''
  return lead + text + trail
}
