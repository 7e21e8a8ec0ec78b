// Markdown rendering and live preview in Chromium: markdownToHtml of 1 MB (reference: marked alone
// on the same text), a full live-preview decoration pass over a 5,000-line note, and one typed
// character in the editor view of that note (the update and the layout it causes).
import { openBundlePage } from './support/pageBundle.mjs'

const { browser, page } = await openBundlePage(`
  export { markdownToHtml } from './src/ui/markdown/markdownToHtml'
  export { buildLivePreview } from './src/ui/editor/livePreview/buildDecorations'
  export { buildTableDecorations } from './src/ui/editor/livePreview/tableDecorations'
  export { markdownLivePreview } from './src/ui/editor/livePreview/markdownLivePreview'
  export { noteMarkdown } from './src/ui/editor/noteMarkdown'
  export { ensureSyntaxTree } from '@codemirror/language'
  export { EditorState, EditorSelection } from '@codemirror/state'
  export { EditorView } from '@codemirror/view'
  export { Marked } from 'marked'
`, 'md', '<!doctype html><html><body><div id="host" style="width:448px;height:504px;overflow:auto"></div></body></html>')

const figures = await page.evaluate(() => {
  const md = window.md
  // A memo of every kind of block the notes hold.
  const block = (i) => [
    `## Section ${i}`,
    `Some **bold** and *italic* text with \`code\`, a [link](https://example.com/${i}) and www.example.org.`,
    '- item one', '  - nested item', `- [ ] open task ${i}`, '- [x] done task', '1. first', '> a quoted line',
    '```js', `const value = ${i}`, '```',
    '| col a | col b |', '| --- | --- |', `| ${i} | ${i * 2} |`, '',
    `![shot](/attachments/2025-01/img${i}.png)`, '---', '',
  ].join('\n')
  const noteOf = (enough) => {
    const blocks = []
    let length = 0
    for (let i = 0; !enough(blocks.length, length); i++) {
      blocks.push(block(i))
      length += blocks.at(-1).length + 1
    }
    return blocks.join('\n')
  }
  const median = (runs, work) => {
    work()
    const times = []
    for (let i = 0; i < runs; i++) {
      const started = performance.now()
      work()
      times.push(performance.now() - started)
    }
    times.sort((a, b) => a - b)
    return times[Math.floor(runs / 2)]
  }

  const MEGABYTE = 1024 * 1024
  const big = noteOf((_, length) => length >= MEGABYTE).slice(0, MEGABYTE)
  const plain = new md.Marked({ gfm: true, breaks: true })
  const render = median(5, () => md.markdownToHtml(big))
  const parseOnly = median(5, () => plain.parse(big, { async: false }))

  const doc = noteOf((count) => count * 18 >= 5000).split('\n').slice(0, 5000).join('\n')
  let state = md.EditorState.create({ doc, extensions: [md.noteMarkdown(), md.markdownLivePreview()] })
  md.ensureSyntaxTree(state, state.doc.length, 60_000)
  state = state.update({}).state
  const whole = [{ from: 0, to: state.doc.length }]
  const fullPass = median(10, () => md.buildLivePreview(state, whole))
  const tablePass = median(10, () => md.buildTableDecorations(state))

  const view = new md.EditorView({ parent: document.getElementById('host'), state })
  // Typing at the end of a paragraph line in the middle of the note.
  let line = view.state.doc.line(2500)
  while (!line.text.startsWith('Some **bold**')) line = view.state.doc.line(line.number + 1)
  const middle = line.to
  view.dispatch({ selection: md.EditorSelection.cursor(middle), scrollIntoView: true })
  view.focus()
  let typed = 0
  const keystroke = median(200, () => {
    const at = middle + typed++
    view.dispatch({ changes: { from: at, insert: 'x' }, selection: md.EditorSelection.cursor(at + 1), userEvent: 'input.type' })
    void document.body.offsetHeight
  })
  view.destroy()
  return { render, parseOnly, fullPass, tablePass, keystroke }
})
await browser.close()

console.log(`markdown_to_html_1mb: ${figures.render.toFixed(1)} ms (reference marked_parse_only_1mb: ${figures.parseOnly.toFixed(1)} ms)`)
console.log(`live_preview_full_pass_5000_lines: ${figures.fullPass.toFixed(1)} ms`)
console.log(`live_preview_table_pass_5000_lines: ${figures.tablePass.toFixed(1)} ms`)
console.log(`typing_latency_5000_lines: ${figures.keystroke.toFixed(2)} ms`)
