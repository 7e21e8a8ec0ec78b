import { EditorSelection, EditorState } from '@codemirror/state'
import type { DecorationSet } from '@codemirror/view'
import { describe, expect, it } from 'vitest'
import { noteMarkdown } from '../noteMarkdown'
import { fullyParsed } from '../testing/fullyParsed'
import { seededRandom } from '../testing/seededRandom'
import { buildLivePreview } from './buildDecorations'
import { setEditorFocus } from './editorFocus'
import { markdownLivePreview } from './markdownLivePreview'
import { buildTableDecorations, tableDecoField } from './tableDecorations'
import { toggledTaskMarker } from './taskMarker'

/// A state of the text whose cursor sits at the "¦" in it, focused when the text has one.
function stateOf(text: string): EditorState {
  const cursor = text.indexOf('¦')
  const doc = text.replace('¦', '')
  let state = fullyParsed(EditorState.create({ doc, extensions: [noteMarkdown(), markdownLivePreview()] }))
  if (cursor >= 0) {
    state = state.update({ selection: EditorSelection.cursor(cursor), effects: setEditorFocus.of(true) }).state
  }
  return state
}

// One word per decoration: hide"# ", mark.cm-md-h1"# Title", line3{class|style}, widget:Bullet(1)"- ".
function describeSet(state: EditorState, set: DecorationSet): string[] {
  const out: string[] = []
  for (const cursor = set.iter(); cursor.value; cursor.next()) {
    const { from, to, value } = cursor
    const text = JSON.stringify(state.sliceDoc(from, to))
    const spec = value.spec
    if (spec.widget) {
      const widget = spec.widget
      const detail = 'depth' in widget ? `(${widget.depth})` : 'checked' in widget ? `(${widget.checked})` : ''
      out.push(`widget:${widget.constructor.name.replace('Widget', '')}${detail}${text}`)
    } else if (from === to) {
      const attrs = spec.attributes as Record<string, string>
      out.push(`line${state.doc.lineAt(from).number}{${[attrs.class, attrs.style].filter(Boolean).join('|')}}`)
    } else if (spec.class) {
      const url = spec.attributes?.['data-url']
      out.push(`mark.${spec.class}${url ? `[${url}]` : ''}${text}`)
    } else {
      out.push(`hide${text}`)
    }
  }
  return out
}

function decorate(text: string): string[] {
  const state = stateOf(text)
  return describeSet(state, buildLivePreview(state, [{ from: 0, to: state.doc.length }]).decorations)
}

const only = (prefix: string, list: string[]) => list.filter((entry) => entry.startsWith(prefix))

describe('live preview marks and hides', () => {
  it.each([
    ['# Title\nnext', ['hide"# "', 'mark.cm-md-h1"# Title"']],
    ['# Ti¦tle\nnext', ['mark.cm-md-h1"# Title"']],
    ['# Title\nne¦xt', ['hide"# "', 'mark.cm-md-h1"# Title"']],
  ])('heading %j: marks stay, syntax hides off the cursor line', (text, expected) => {
    expect(decorate(text).filter((entry) => !entry.startsWith('mark.cm-md-syntax'))).toEqual(expected)
  })

  it.each([
    ['**bold** and ~~gone~~ `code`', ['hide"**"', 'hide"**"', 'hide"~~"', 'hide"~~"', 'hide"`"', 'hide"`"']],
    ['**bo¦ld**', []],
    ['> quoted\n> more', ['hide"> "', 'hide"> "']],
  ])('inline syntax of %j', (text, hides) => {
    expect(only('hide', decorate(text))).toEqual(hides)
  })

  it('draws lists with bullets by depth and hanging indents', () => {
    const list = decorate('- a\n  - b\n    - c\n      - d\n1. one\n> - quoted\n- [ ] task')
    expect(only('widget', list)).toEqual([
      'widget:Bullet(1)"- "',
      'widget:Bullet(2)"  - "',
      'widget:Bullet(3)"    - "',
      'widget:Bullet(4)"      - "',
      'widget:Bullet(1)"> - "',
      'widget:TaskCheckbox(false)"- [ ] "',
    ])
    expect(only('line', list)).toEqual([
      'line1{padding-left:20px;text-indent:-12px}',
      'line2{padding-left:40px;text-indent:-12px}',
      'line3{padding-left:60px;text-indent:-12px}',
      'line4{padding-left:80px;text-indent:-12px}',
      'line5{padding-left:20px;text-indent:0px}',
      'line6{cm-md-quoteline|padding-left:28px;text-indent:-12px}',
      'line7{padding-left:20px;text-indent:-18px}',
    ])
  })

  it.each([
    ['- [ ] buy\n- [X] done', ['widget:TaskCheckbox(false)"- [ ] "', 'widget:TaskCheckbox(true)"- [X] "']],
    ['- [ ] b¦uy\n- [X] done', ['widget:TaskCheckbox(true)"- [X] "']],
    ['text\n---\nmore', ['widget:Hr"---"']],
    ['text\n--¦-', []],
  ])('widgets of %j', (text, widgets) => {
    expect(only('widget', decorate(text))).toEqual(widgets)
  })

  it('indents the continuation lines of a list paragraph', () => {
    const list = decorate('- first\n  second\n\nplain')
    expect(list).toContain('hide"  "')
    expect(only('line', list)).toEqual(['line1{padding-left:20px;text-indent:-12px}', 'line2{padding-left:20px;text-indent:0px}'])
  })

  it.each([
    ['```js\ncode\n```\nafter', ['hide"```js"', 'hide"```"']],
    ['```js\nco¦de\n```', []],
    ['~~~\ncode\n  ~~~  \nafter', ['hide"~~~"', 'hide"~~~  "']],
  ])('fenced block %j hides its fences only while untouched', (text, hides) => {
    const list = decorate(text)
    expect(only('hide', list)).toEqual(hides)
    expect(only('line', list)).toEqual([
      'line1{cm-md-codeblock cm-md-codeblock-first}',
      'line2{cm-md-codeblock}',
      'line3{cm-md-codeblock cm-md-codeblock-last}',
    ])
  })

  it('marks each run of an indented code block', () => {
    expect(only('line', decorate('para\n\n    a\n    b\n\n    c\n'))).toEqual([
      'line3{cm-md-codeblock cm-md-codeblock-first}',
      'line4{cm-md-codeblock cm-md-codeblock-last}',
      'line6{cm-md-codeblock cm-md-codeblock-first cm-md-codeblock-last}',
    ])
  })

  it.each([
    ['see www.example.com now', ['mark.cm-md-link[https://www.example.com]"www.example.com"']],
    ['[site](https://a.example/x) end', ['mark.cm-md-link[https://a.example/x]"[site](https://a.example/x)"']],
    ['[site](https://a.exa¦mple/x)', []],
    ['[file](notes/a.md)', []],
  ])('link %j is clickable off the cursor line', (text, links) => {
    expect(only('mark.cm-md-link[', decorate(text))).toEqual(links)
  })

  it('draws images even on the cursor line, and steps over them as a unit', () => {
    const state = stateOf('x ![pic](https://a.example/p.png)¦')
    const built = buildLivePreview(state, [{ from: 0, to: state.doc.length }])
    expect(only('widget', describeSet(state, built.decorations))).toEqual(['widget:InlineImage"![pic](https://a.example/p.png)"'])
    const spans: string[] = []
    built.imageRanges.between(0, state.doc.length, (from, to) => void spans.push(state.sliceDoc(from, to)))
    expect(spans).toEqual(['![pic](https://a.example/p.png)'])
  })
})

describe('tables', () => {
  const TABLE = '| a | b |\n| - | - |\n| 1 | 2 |'
  it.each([
    [`${TABLE}\n\nafter`, 1],
    [`${TABLE}\n\naf¦ter`, 1],
    [`${TABLE.replace('| 1', '| ¦1')}\n\nafter`, 0],
    [`- item\n\n  ${TABLE.replace(/\n/g, '\n  ')}`, 0],
    [`> ${TABLE.replace(/\n/g, '\n> ')}`, 0],
  ])('%j has %i table widgets', (text, count) => {
    const state = stateOf(text)
    expect(only('widget:Table', describeSet(state, buildTableDecorations(state)))).toHaveLength(count)
  })

  it('follow the parser and the focus through the state field', () => {
    let state = stateOf(`${TABLE}\n\nafter`)
    const tables = () => only('widget:Table', describeSet(state, state.field(tableDecoField)))
    expect(tables()).toHaveLength(1)
    state = state.update({ selection: EditorSelection.cursor(3), effects: setEditorFocus.of(true) }).state
    expect(tables()).toHaveLength(0)
    state = state.update({ effects: setEditorFocus.of(false) }).state
    expect(tables()).toHaveLength(1)
  })

  it('are drawn only near the view in a long note, and in all of a text outside an editor', () => {
    const far = `${TABLE}\n\n${'filler line of text\n'.repeat(10_000)}\n${TABLE}\n`
    const state = stateOf(far)
    expect(only('widget:Table', describeSet(state, state.field(tableDecoField)))).toHaveLength(1)
    const bare = fullyParsed(EditorState.create({ doc: far, extensions: [noteMarkdown()] }))
    expect(only('widget:Table', describeSet(bare, buildTableDecorations(bare)))).toHaveLength(2)
  })
})

describe('tables kept across edits', () => {
  const NOTE = '# 제목\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\npara\n\n| c | d |\n| - | - |\n| 3 | 4 |\ntail\n\n- item\n'
  const at = (text: string) => NOTE.indexOf(text)
  // Widgets with their places, so a table left at a stale position shows as a difference.
  const placed = (state: EditorState, set: DecorationSet) => {
    const out: string[] = []
    for (const cursor = set.iter(); cursor.value; cursor.next()) out.push(`${cursor.from}-${cursor.to}${JSON.stringify(state.sliceDoc(cursor.from, cursor.to))}`)
    return out
  }
  type Step = (state: EditorState) => EditorState
  const change = (from: number, to: number, insert: string): Step => (state) => state.update({ changes: { from, to, insert } }).state
  const focusAt = (pos: number): Step => (state) => state.update({ selection: EditorSelection.cursor(pos), effects: setEditorFocus.of(true) }).state
  const blur: Step = (state) => state.update({ effects: setEditorFocus.of(false) }).state

  it.each<[string, Step[]]>([
    ['typing in a cell', [change(at('| 1') + 2, at('| 1') + 2, '9')]],
    ['typing in the paragraph between', [change(at('para'), at('para'), 'x')]],
    ['a fence opened above every table, then closed again', [change(0, 0, '```\n'), change(0, 4, '')]],
    ['a fence opened between the tables', [change(at('para'), at('para'), '```\n')]],
    ['the blank line after a table removed', [change(at('para') - 1, at('para'), '')]],
    ['a paragraph turned into a table', [change(at('para') + 4, at('para') + 4, '|\n| - |'), change(at('para'), at('para'), '| ')]],
    ['a delimiter row broken', [change(at('| - | - |\n| 3'), at('| - | - |\n| 3') + 1, 'x')]],
    ['a whole table deleted', [change(at('| a'), at('para'), '')]],
    ['text appended after the last table', [change(at('tail') + 4, at('tail') + 4, '\n| e |\n| - |')]],
    ['the cursor moved into a table, along it and out', [focusAt(at('| 1')), focusAt(at('| 3')), focusAt(at('para')), blur]],
    ['typing with the cursor beside a table', [focusAt(at('tail')), change(at('tail'), at('tail'), 'x'), focusAt(at('tail') - 2)]],
  ])('match a fresh build after %s', (_, steps) => {
    let state = stateOf(NOTE)
    for (const step of steps) {
      state = fullyParsed(step(state))
      expect(placed(state, state.field(tableDecoField))).toEqual(placed(state, buildTableDecorations(state)))
    }
  })

  const SNIPPETS = ['x', '\n', '\n\n', '| ', ' |', '| - |', '\n| e | f |\n| - | - |\n', '- ', '> ', '```\n']

  it.each([1, 2, 3])('match a fresh build after each of 120 random edits and cursor moves (seed %i)', (seed) => {
    const random = seededRandom(seed)
    let state = stateOf(NOTE.repeat(4))
    for (let i = 0; i < 120; i++) {
      const length = state.doc.length
      const pos = Math.floor(random() * (length + 1))
      const kind = random()
      const snippet = SNIPPETS[Math.floor(random() * SNIPPETS.length)]
      const step: Step =
        kind < 0.4
          ? (current) => current.update({ changes: { from: pos, insert: snippet }, selection: EditorSelection.cursor(pos + snippet.length) }).state
          : kind < 0.6
            ? change(pos, Math.min(length, pos + 1 + Math.floor(random() * 10)), '')
            : kind < 0.9
              ? focusAt(pos)
              : blur
      state = fullyParsed(step(state))
      expect(placed(state, state.field(tableDecoField))).toEqual(placed(state, buildTableDecorations(state)))
    }
  })
})

describe('toggledTaskMarker', () => {
  it.each([
    ['[ ]', '[x]'],
    ['[x]', '[ ]'],
    ['[X]', '[ ]'],
    ['[-]', null],
    ['', null],
  ])('%j gives %j', (marker, next) => expect(toggledTaskMarker(marker)).toBe(next))
})
