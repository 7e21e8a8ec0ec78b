/// Finding emoji sequences in text, so that views can give them their own font and size.

const PICTO = '\\p{Extended_Pictographic}'
const SKIN = '[\\u{1F3FB}-\\u{1F3FF}]'
const FLAG = '[\\u{1F1E6}-\\u{1F1FF}]{2}'

/// One emoji sequence: a flag or a pictograph, an optional skin tone and U+FE0F, then any number of
/// zero-width-joined pictographs with their own optional tone and U+FE0F.
export const EMOJI_SEQ_RE = new RegExp(
  `(?:${FLAG}|${PICTO})${SKIN}?\\u{FE0F}?(?:\\u{200D}${PICTO}${SKIN}?\\u{FE0F}?)*`,
  'gu',
)

export interface TextPiece {
  text: string
  emoji: boolean
}

/// The text cut at its emoji sequences, keeping them, in order; one plain piece when it holds none.
export function splitEmoji(text: string): TextPiece[] {
  const pieces: TextPiece[] = []
  let last = 0
  for (const match of text.matchAll(EMOJI_SEQ_RE)) {
    const at = match.index
    if (at > last) pieces.push({ text: text.slice(last, at), emoji: false })
    pieces.push({ text: match[0], emoji: true })
    last = at + match[0].length
  }
  if (last < text.length || pieces.length === 0) pieces.push({ text: text.slice(last), emoji: false })
  return pieces
}
