// @vitest-environment jsdom
import { EditorSelection, type RangeSet, type RangeValue } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { afterEach, describe, expect, it } from 'vitest'
import '../../testing/jsdomLayout'
import { seededRandom } from '../testing/seededRandom'
import { noteMarkdown } from '../noteMarkdown'
import { buildLivePreview } from './buildDecorations'
import { setEditorFocus } from './editorFocus'
import { livePreviewPlugin } from './livePreviewPlugin'
import { markdownLivePreview } from './markdownLivePreview'

const section = (i: number) =>
  `## Part ${i}\n\nSome **bold** and ~~gone~~ with \`code\` and [a link](https://example.com/${i}).\n` +
  `A second line ${i}\n\n- item\n  - nested\n- [ ] task ${i}\n\n> quoted\n> more\n\n` +
  `\`\`\`js\nconst value = ${i}\n\`\`\`\n\n![pic](https://example.com/${i}.png)\n\n---\n\n`
const NOTE = Array.from({ length: 12 }, (_, i) => section(i)).join('')
const at = (text: string) => NOTE.indexOf(text)

// Each decoration with its place and look, so a stale or misplaced one shows as a difference. A
// set iterates decorations of the same range in no fixed order, so the list is sorted.
function placed(set: RangeSet<RangeValue>): string[] {
  const out: string[] = []
  for (const cursor = set.iter(); cursor.value; cursor.next()) {
    const spec = (cursor.value as { spec?: Record<string, unknown> }).spec ?? {}
    const widget = spec.widget as object | undefined
    const look = [spec.class, JSON.stringify(spec.attributes ?? ''), widget?.constructor.name, JSON.stringify(widget ?? '')]
    out.push(`${String(cursor.from).padStart(7)}-${String(cursor.to).padStart(7)} ${look.join(' ')}`)
  }
  return out.sort()
}

type Step = (view: EditorView) => void
const change = (from: number, to: number, insert: string): Step => (view) => view.dispatch({ changes: { from, to, insert } })
const typeAt = (pos: number, text: string): Step => (view) =>
  view.dispatch({ changes: { from: pos, insert: text }, selection: EditorSelection.cursor(pos + text.length), userEvent: 'input.type' })
const select = (from: number, to = from): Step => (view) => view.dispatch({ selection: EditorSelection.single(from, to) })
const focus = (on: boolean): Step => (view) => view.dispatch({ effects: setEditorFocus.of(on) })

let view: EditorView | null = null
afterEach(() => {
  view?.destroy()
  view = null
})

const SNIPPETS = ['x', ' ', '\n', '\n\n', '# ', '**', '*', '~~', '`', '```\n', '- ', '- [ ] ', '  ', '> ', '---', '[a](https://e.com/a)', '![p](https://e.com/p.png)', '| a |']

// One random step: an insertion, a deletion, a cursor move or a focus change.
function randomStep(random: () => number): Step {
  const pick = <T,>(items: readonly T[]) => items[Math.floor(random() * items.length)]
  const kind = random()
  return (view) => {
    const length = view.state.doc.length
    const pos = Math.floor(random() * (length + 1))
    if (kind < 0.45) typeAt(pos, pick(SNIPPETS))(view)
    else if (kind < 0.7) change(pos, Math.min(length, pos + 1 + Math.floor(random() * 12)), '')(view)
    else if (kind < 0.92) select(pos, Math.min(length, pos + (random() < 0.7 ? 0 : Math.floor(random() * 80))))(view)
    else focus(random() < 0.8)(view)
  }
}

function expectFresh(current: EditorView): void {
  const kept = current.plugin(livePreviewPlugin)!
  const fresh = buildLivePreview(current.state, current.visibleRanges)
  expect(placed(kept.decorations)).toEqual(placed(fresh.decorations))
  expect(placed(kept.imageRanges)).toEqual(placed(fresh.imageRanges))
}

describe('live preview kept across updates', () => {
  it.each<[string, Step[]]>([
    ['typing in a paragraph', [focus(true), typeAt(at('A second line 3'), 'x'), typeAt(at('A second line 3') + 1, 'y')]],
    ['a paragraph turned into a heading and back', [focus(true), typeAt(at('A second line 2'), '# '), change(at('A second line 2'), at('A second line 2') + 2, '')]],
    ['a fence opened above the rest, then closed', [typeAt(at('## Part 1'), '```\n'), change(at('## Part 1'), at('## Part 1') + 4, '')]],
    ['the cursor moved along lines of syntax', [focus(true), select(at('**bold** and ~~gone~~ with `code` and [a link](https://example.com/4')), select(at('- [ ] task 4')), select(at('> more') + 2), select(at('const value = 4'))]],
    ['a selection over several blocks, then a blur', [focus(true), select(at('## Part 2'), at('A second line 3')), focus(false)]],
    ['a task box typed into a list', [focus(true), typeAt(at('- item') + 2, '[ ] '), select(at('## Part 0'))]],
    ['a blank line removed between blocks', [focus(true), change(at('## Part 3') - 1, at('## Part 3'), '')]],
    ['a block deleted and its text pasted elsewhere', [change(at('> quoted\n> more\n\n```js\nconst value = 2'), at('![pic](https://example.com/2'), ''), change(10, 10, '> quoted\n\n')]],
  ])('match a fresh build of the visible ranges after %s', (_, steps) => {
    view = new EditorView({ doc: NOTE, extensions: [noteMarkdown(), markdownLivePreview()], parent: document.body })
    for (const step of steps) {
      step(view)
      expectFresh(view)
    }
  })

  // Seeds 17 and 26 put the cursor on a block's line but before the block, in its leading space.
  it.each([1, 2, 3, 4, 17, 26])('match a fresh build after each of 150 random edits (seed %i)', (seed) => {
    const random = seededRandom(seed)
    view = new EditorView({ doc: NOTE, extensions: [noteMarkdown(), markdownLivePreview()], parent: document.body })
    focus(true)(view)
    for (let i = 0; i < 150; i++) {
      randomStep(random)(view)
      expectFresh(view)
    }
  })
})
