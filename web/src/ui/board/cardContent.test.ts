import { describe, expect, it } from 'vitest'
import { cardChecklist, cardShownText } from './cardContent'

// A box of 30 x 20 canvas units shows at most two lines of ten glyphs.
const box = { w: 30, h: 20 }

describe('what a card shows of its content', () => {
  it.each([
    ['a note that fits whole', 'one\ntwo', 'one\ntwo'],
    ['the lines the box holds', 'one\ntwo\nthree\nfour', 'one\ntwo'],
    ['a long line up to the space after its budget', 'aaaa bbbb cccc dddd eeee ffff gggg', 'aaaa bbbb cccc dddd eeee'],
    ['a link the cut falls in whole', '[a link text](https://example.com/very/long) tail tail', '[a link text](https://example.com/very/long)'],
    ['the link definitions below the cut', 'see [x]\ntwo\nthree\n[x]: https://example.com\nfour', 'see [x]\ntwo\n[x]: https://example.com'],
    ['only the definitions among lines holding "]:"', 'a\nb\nc [x]: no\n [y]:z\r\n    [w]: code\n[v]: last', 'a\nb\n [y]:z\r\n[v]: last'],
  ])('shows %s', (_case, content, shown) => expect(cardShownText(content, box)).toBe(shown))

  it('cuts a note of megabytes to a few hundred characters', () => {
    const huge = '## 제목\n\n' + '본문 **굵게** 와 [링크](https://example.com) '.repeat(100_000)
    const shown = cardShownText(huge, { w: 260, h: 90 })
    expect(shown.length).toBeLessThan(1_500)
    expect(huge.startsWith(shown)).toBe(true)
  })
})

describe('whether a card shows a checklist', () => {
  it.each([
    ['a task line among text', 'intro\n  - [x] done', 2],
    ['a task mark in the middle of a line', 'see - [ ] here', null],
    ['task lines ending in carriage returns', '- [ ] a\r\n- [x] b\r\n', null],
  ])('%s', (_case, content, total) => expect(cardChecklist(content, 1)?.total ?? null).toBe(total))
})
