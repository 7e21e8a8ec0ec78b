/// The text with a finished transcript piece added at its end: trimmed, after one space unless the
/// text is empty or already ends in white space. A blank piece leaves the text as it is.
export function joinTranscript(text: string, piece: string): string {
  const addition = piece.trim()
  if (!addition) return text
  if (!text) return addition
  return /\s$/.test(text) ? text + addition : `${text} ${addition}`
}
