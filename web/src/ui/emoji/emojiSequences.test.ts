import { describe, expect, it } from 'vitest'
import { CATEGORIES } from './emojiCatalog'
import { splitEmoji } from './emojiSequences'

// A short rendering: emoji pieces in brackets.
const shape = (text: string) => splitEmoji(text).map((piece) => (piece.emoji ? `[${piece.text}]` : piece.text)).join('')

describe('emoji sequences', () => {
  it.each([
    ['flag', '여행 🇰🇷 계획', '여행 [🇰🇷] 계획'],
    ['skin tone', '좋아요👍🏽!', '좋아요[👍🏽]!'],
    ['ZWJ family', 'a👨‍👩‍👧b', 'a[👨‍👩‍👧]b'],
    ['ZWJ with tone and selector', '👩🏻‍❤️‍👨🏿', '[👩🏻‍❤️‍👨🏿]'],
    ['variation selector', '⚙️설정', '[⚙️]설정'],
    ['neighbours stay apart', '🔥🚀', '[🔥][🚀]'],
    ['digits and "#" stay text', '#1 2024', '#1 2024'],
    ['no emoji', '회의록', '회의록'],
  ])('%s', (_, text, expected) => expect(shape(text)).toBe(expected))

  it('keeps an empty text as one plain piece', () => expect(splitEmoji('')).toEqual([{ text: '', emoji: false }]))

  it('reads every picker emoji as exactly one sequence', () => {
    const all = CATEGORIES.flatMap((category) => category.emoji)
    expect(CATEGORIES.map((category) => category.emoji.length)).toEqual([24, 24, 24, 24, 24, 24])
    expect(new Set(all).size).toBe(144)
    for (const emoji of all) expect(splitEmoji(emoji)).toEqual([{ text: emoji, emoji: true }])
  })
})
