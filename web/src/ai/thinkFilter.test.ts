import { describe, expect, it } from 'vitest'
import { createThinkFilter, stripThinkBlocks } from './thinkFilter'

// Pushes the chunks and renders what came out: visible text in [], reasoning in {}, per push.
function run(chunks: string[]): string {
  const filter = createThinkFilter()
  const render = ({ visible, think }: { visible: string; think: string }) => `[${visible}]{${think}}`
  return [...chunks.map((chunk) => render(filter.push(chunk))), render(filter.flush())].join(' ')
}

describe('think filter', () => {
  it.each([
    ['tags split across chunks are never shown', ['Hel', 'lo <thi', 'nk>secret</th', 'ink> world'], '[Hel]{} [lo ]{} []{secret} [ world]{} []{}'],
    ['an unterminated block ends as reasoning', ['a<think>still ', 'thinking'], '[a]{still } []{thinking} []{}'],
    ['a partial tag that never completes is text', ['x <th'], '[x ]{} [<th]{}'],
    ['two blocks in one chunk', ['<think>a</think>b<think>c</think>d'], '[bd]{ac} []{}'],
    ['a lone "<" is held back only while it could start a tag', ['1 < 2', ' and <', 'b>'], '[1 < 2]{} [ and ]{} [<b>]{} []{}'],
  ])('%s', (_, chunks, rendered) => expect(run(chunks)).toBe(rendered))

  it('starts afresh after a flush', () => {
    const filter = createThinkFilter()
    filter.push('<think>open')
    filter.flush()
    expect(filter.push('plain')).toEqual({ visible: 'plain', think: '' })
  })
})

describe('stripThinkBlocks', () => {
  it.each([
    ['<think>\nplan\n</think>\n\n회의록 정리', '회의록 정리'],
    ['a<think>x</think>b<think>y</think>c', 'abc'],
    ['answer <think>cut off', 'answer'],
    ['  no blocks  ', 'no blocks'],
  ])('%j', (text, stripped) => expect(stripThinkBlocks(text)).toBe(stripped))
})
