import { syntaxTree } from '@codemirror/language'
import { EditorState } from '@codemirror/state'
import type { Tree } from '@lezer/common'
import { describe, expect, it } from 'vitest'
import { noteMarkdown } from './noteMarkdown'
import { fullyParsed } from './testing/fullyParsed'

// Blocks that end at a blank line, blocks that run past one, and HTML with its nested parse.
const section = (i: number) =>
  `## Part ${i}\n\nSome **bold** and <b>tag</b> with \`code\`.\nA lazy line ${i}\n\n` +
  `- item\n  - nested\n\n- [ ] task ${i}\n\nAfter the list ${i}\n\n> quoted\n> more\n\nAfter the quote ${i}\n\n` +
  `\`\`\`js\nconst value = ${i}\n\n\`\`\`\n\n| a | b |\n| --- | --- |\n| ${i} | ${i * 2} |\n\n    indented code\n\n` +
  `After the code ${i}\n### Right below ${i}\n\n<div>\nhtml ${i}\n</div>\n\nAfter the html ${i}\n\n---\n\n`
const NOTE = Array.from({ length: 30 }, (_, i) => section(i)).join('')

// Texts that open, close, join or split blocks.
const INSERTS = ['x', '\n', '\n\n', '- ', '  ', '> ', '# ', '```\n', '|', '| - |\n', '<div>', '</div>\n', '    ', '---\n', '**', '1. ']

// Every node with its place, nested parses included.
function nodes(tree: Tree): string {
  const out: string[] = []
  tree.iterate({ enter: (node) => void out.push(`${node.name}:${node.from}-${node.to}`) })
  return out.join(' ')
}

const parsed = (doc: string) => fullyParsed(EditorState.create({ doc, extensions: noteMarkdown() }))

describe('reparse around an edit', () => {
  const at = (needle: string) => NOTE.indexOf(needle)
  // Each edit makes a line join, or stop joining, the block before it.
  it.each([
    ['a paragraph indented into the list above', at('After the list 12'), '  '],
    ['a paragraph indented into the code above', at('After the code 12'), '    '],
    ['a list item continued after its blank line', at('- [ ] task 12'), '  '],
    ['a quote marker before a paragraph', at('After the quote 12'), '> '],
    ['a lazy line turned into a quote', at('A lazy line 12'), '> '],
    ['a fence left open', at('| a | b |\n| --- | --- |\n| 12'), '```\n'],
    ['an HTML block left open', at('---\n\n## Part 13'), '<div>\n'],
    ['a heading turned into a line of the paragraph above', at('### Right below 12'), 'x'],
    ['a blank line filled', at('\n\nAfter the html 12') + 1, 'x'],
  ])('gives the tree of a fresh parse after %s', (_, pos, insert) => {
    const state = fullyParsed(parsed(NOTE).update({ changes: { from: pos, insert } }).state)
    expect(nodes(syntaxTree(state))).toBe(nodes(syntaxTree(parsed(state.doc.toString()))))
  })

  it('gives the tree of a fresh parse after each of many edits of every kind', () => {
    let seed = 7
    const random = (below: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648
      return seed % below
    }
    let state = parsed(NOTE)
    for (let step = 0; step < 150; step++) {
      const length = state.doc.length
      const from = random(length + 1)
      const to = random(3) === 0 ? Math.min(length, from + random(40)) : from
      const insert = random(4) === 0 ? '' : INSERTS[random(INSERTS.length)]
      state = fullyParsed(state.update({ changes: { from, to, insert } }).state)
      const fresh = parsed(state.doc.toString())
      expect(nodes(syntaxTree(state)), `after step ${step}: ${from}-${to} ${JSON.stringify(insert)}`).toBe(nodes(syntaxTree(fresh)))
    }
  })
})
