import { Text } from '@codemirror/state'
import { describe, expect, it } from 'vitest'
import { docText } from './docText'

describe('docText', () => {
  const lines = Array.from({ length: 5000 }, (_, i) => (i % 7 === 0 ? '' : `line ${i} 본문`))
  const long = Text.of(lines)

  it.each([
    ['an empty document', Text.of([''])],
    ['one line', Text.of(['only'])],
    ['a document of many branches', long],
    ['a change in the middle', long.replace(20_000, 20_010, Text.of(['a', '', 'b']))],
    ['lines joined at a branch seam', long.replace(0, long.line(2500).to + 1, Text.empty)],
    ['everything removed', long.replace(0, long.length, Text.empty)],
  ])('matches toString for %s', (_, doc) => expect(docText(doc)).toBe(doc.toString()))

  it('stays right across a run of edits that reuse the earlier pieces', () => {
    let doc = long
    docText(doc)
    for (let i = 0; i < 50; i++) {
      const at = (i * 7919) % doc.length
      doc = doc.replace(at, Math.min(doc.length, at + (i % 5)), Text.of(i % 3 ? ['x'] : ['', '']))
      expect(docText(doc)).toBe(doc.toString())
    }
  })
})
