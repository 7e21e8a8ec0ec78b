import { splitEmoji } from './emojiSequences'

/// Text whose emoji sequences each sit in their own "emoji-in-text" span.
export function EmojiText({ text }: { text: string }) {
  const pieces = splitEmoji(text)
  if (pieces.length === 1 && !pieces[0].emoji) return <>{text}</>
  return (
    <>
      {pieces.map((piece, index) =>
        piece.emoji ? (
          <span key={index} className="emoji-in-text">
            {piece.text}
          </span>
        ) : (
          piece.text
        ),
      )}
    </>
  )
}
