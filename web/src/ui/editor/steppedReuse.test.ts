import { syntaxTree } from '@codemirror/language'
import { EditorState } from '@codemirror/state'
import { Tree, TreeFragment } from '@lezer/common'
import { describe, expect, it } from 'vitest'
import { noteMarkdown } from './noteMarkdown'
import { steppedFragments } from './steppedReuse'
import { fullyParsed } from './testing/fullyParsed'

// Every kind of block the notes hold, including the ones that span blank lines.
const section = (i: number) =>
  `## Part ${i}\n\nSome **bold** and *italic* with \`code\` and [a link](https://example.com/${i}).\n\n` +
  `- item\n  - nested\n\n- [ ] task ${i}\n\n1. first\n\n> quoted\n\n\`\`\`js\nconst value = ${i}\n\n\`\`\`\n\n` +
  `| a | b |\n| --- | --- |\n| ${i} | ${i * 2} |\n\n    indented code\n\n---\n\n`
const NOTE = Array.from({ length: 400 }, (_, i) => section(i)).join('')

function parsed(doc: string): EditorState {
  return fullyParsed(EditorState.create({ doc, extensions: noteMarkdown() }))
}

function edited(state: EditorState, from: number, to: number, insert: string): EditorState {
  return fullyParsed(state.update({ changes: { from, to, insert } }).state)
}

describe('incremental parse of a long note', () => {
  const at = (needle: string) => NOTE.indexOf(needle)
  it.each([
    ['a word typed in the middle', at('task 200'), 0, 'x'],
    ['a word typed near the top', at('task 3'), 0, 'x'],
    ['a word typed at the end', NOTE.length, 0, 'tail'],
    ['a fence opened above the rest', at('## Part 150'), 0, '```\n'],
    ['a fence closed again', at('const value = 150') + 18, 4, ''],
    ['a list joined to a paragraph', at('- item\n  - nested\n\n- [ ] task 100'), 1, '*'],
    ['a blank line removed between blocks', at('## Part 300') - 1, 1, ''],
  ])('gives the tree of a fresh parse after %s', (_, from, length, insert) => {
    const before = parsed(NOTE)
    const after = edited(before, from, from + length, insert)
    expect(syntaxTree(after).toString()).toBe(syntaxTree(parsed(after.doc.toString())).toString())
  })

  it('keeps the same result across many edits in a row', () => {
    let state = parsed(NOTE)
    for (let i = 0; i < 30; i++) {
      const from = Math.floor(((i * 7919) % 997) / 997 * state.doc.length)
      state = edited(state, from, Math.min(state.doc.length, from + (i % 3)), i % 4 === 0 ? '\n\n' : '*x')
    }
    expect(syntaxTree(state).toString()).toBe(syntaxTree(parsed(state.doc.toString())).toString())
  })
})

describe('stepped fragments', () => {
  const tree = Tree.empty
  // One word per piece: "from-to", with "<" or ">" where the piece is open at that end.
  const pieces = (fragments: readonly TreeFragment[]) =>
    steppedFragments(fragments)
      .map((f) => `${f.openStart ? '<' : ''}${f.from}-${f.to}${f.openEnd ? '>' : ''}`)
      .join(' ')

  it.each([
    ['a short fragment stays whole', [new TreeFragment(0, 3000, tree, 0)], '0-3000'],
    ['the top of a note is cut where the position doubles', [new TreeFragment(0, 20000, tree, 0)], '0-4096> <4096-8192> <8192-16384> <16384-20000'],
    ['a fragment far into the note stays whole', [new TreeFragment(50000, 90000, tree, 0, true)], '<50000-90000'],
    [
      'each fragment is cut on its own and keeps its outer ends',
      [new TreeFragment(0, 9000, tree, 0, false, true), new TreeFragment(9001, 30000, tree, -1, true, false)],
      '0-4096> <4096-8192> <8192-9000> <9001-18002> <18002-30000',
    ],
  ])('%s', (_, fragments, expected) => expect(pieces(fragments)).toBe(expected))

  it('keeps the offset into the old tree', () => {
    const stepped = steppedFragments([new TreeFragment(0, 10000, tree, 7)])
    expect(stepped.every((f) => f.tree === tree && f.offset === 7)).toBe(true)
  })
})
