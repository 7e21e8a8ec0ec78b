// Big notes, in Chromium and in the window's engine (WebKitGTK). A folder's cards opening with one
// memo of 3 MB among them (reference: the same folder with a short memo in its place), and one typed
// character in the note editor holding that memo (reference: a plain editor without extensions on the
// same text); both to the layout.
import { openBundlePage } from './support/pageBundle.mjs'
import { evaluateInWebKit } from './support/webkitPage.mjs'

const MEGABYTES = 3
const CARDS = 30

const ENTRY = `
  export { BoardCard } from './src/ui/board/BoardCard'
  export { editorExtensions } from './src/ui/editor/editorExtensions'
  export { Compartment, EditorSelection } from '@codemirror/state'
  export { EditorView } from '@codemirror/view'
  export { ensureSyntaxTree, language } from '@codemirror/language'
  export { createElement } from 'react'
  export { createRoot } from 'react-dom/client'
  export { flushSync } from 'react-dom'
`
const HTML = `<!doctype html><html><body>
  <div id="board" style="position:relative;width:1400px;height:800px;overflow:hidden"></div>
  <div id="editor" style="width:448px;height:504px;overflow:auto"></div>
</body></html>`

// Runs in the page, in either browser.
async function measure({ MEGABYTES, CARDS }) {
  const big = window.big
  const block = (i) => `## 절 ${i}\n\n본문 **굵게** 와 *기울임*, [링크](https://example.com/${i}) 그리고 \`코드\`.\n\n- 항목\n- [ ] 할 일 ${i}\n\n| a | b |\n| --- | --- |\n| ${i} | ${i * 2} |\n`
  let memo = ''
  for (let i = 0; memo.length < MEGABYTES * 1024 * 1024; i++) memo += block(i)
  // The mean of the middle eight tenths: WebKit coarsens its clock to whole milliseconds, which a
  // median would round with it, while a mean of many times stays true to them.
  const typical = (values) => {
    const middle = [...values].sort((a, b) => a - b).slice(Math.floor(values.length / 10), Math.ceil(values.length * 9 / 10))
    return middle.reduce((sum, value) => sum + value, 0) / middle.length
  }
  const pause = () => new Promise((resolve) => setTimeout(resolve, 0))

  const item = (id, content) => ({
    id, project_id: 1, uid: `uid${id}`, kind: 'memo', title: `카드 ${id}`, content, completed: false, completed_at: null,
    hidden: false, favorite: false, start_date: null, due_date: null, show_on_calendar: false, sort_order: id,
    pos_x: (id % 5) * 280, pos_y: Math.floor(id / 5) * 110, user_pos_x: null, user_pos_y: null, card_w: null,
    card_h: null, editor_w: null, editor_h: null, search_card_count: 0, created_at: '2025-01-01 09:00:00', updated_at: null,
  })
  const handlers = new Proxy({}, { get: () => () => undefined })
  const folder = (first) => Array.from({ length: CARDS }, (_, i) => item(i, i === 0 ? first : block(i)))
  const host = document.getElementById('board')
  // One opening of the folder's cards, to the layout.
  async function openFolder(items) {
    const root = big.createRoot(host)
    const started = performance.now()
    big.flushSync(() => root.render(items.map((card) => big.createElement(big.BoardCard, {
      key: card.id, item: card, x: card.pos_x, y: card.pos_y, w: 260, h: 90, z: undefined, accent: 'red',
      dragging: false, selected: false, dropMove: false, snapTarget: false, menuOpen: false, handlers,
    }))))
    void host.offsetHeight
    const ms = performance.now() - started
    root.unmount()
    await pause()
    return ms
  }
  // The measure and its reference in turns, after a round of each that warms up, so that neither
  // pays the first compilation nor takes the machine's quiet moments alone.
  async function inTurns(rounds, measured, reference) {
    await measured()
    await reference()
    const times = { measured: [], reference: [] }
    // A measure answers one time or a list of them.
    for (let round = 0; round < rounds; round++) {
      times.measured = times.measured.concat(await measured())
      times.reference = times.reference.concat(await reference())
    }
    return { measured: typical(times.measured), reference: typical(times.reference) }
  }
  const withMemo = folder(memo)
  const withShortMemo = folder(block(0))
  const folders = await inTurns(15, () => openFolder(withMemo), () => openFolder(withShortMemo))

  async function keystroke(extensions) {
    const view = new big.EditorView({ parent: document.getElementById('editor'), doc: memo, extensions })
    const middle = view.state.doc.lineAt(Math.floor(memo.length / 2)).to
    view.dispatch({ selection: big.EditorSelection.cursor(middle), scrollIntoView: true })
    view.focus()
    // The parser first catches up with the new view, which it does in the background while the
    // window has focus; a headless page seldom has it, so the parse runs here to the view's end.
    const parsed = !view.state.facet(big.language) || big.ensureSyntaxTree(view.state, view.viewport.to, 60_000)
    if (!parsed) throw new Error('the parser did not reach the view within 60 s')
    view.dispatch({})
    const times = []
    for (let typed = 0; typed < 45; typed++) {
      const started = performance.now()
      view.dispatch({ changes: { from: middle + typed, insert: 'x' }, selection: big.EditorSelection.cursor(middle + typed + 1), userEvent: 'input.type' })
      void document.body.offsetHeight
      times.push(performance.now() - started)
      await pause()
    }
    view.destroy()
    return times.slice(5)
  }
  const callbacks = () => ({ onChange() {}, onImageFiles() {}, onUpdate() {} })
  const noteExtensions = () => big.editorExtensions({
    callbacks,
    slots: { livePreview: new big.Compartment(), savedTerms: new big.Compartment() },
    livePreview: true,
    terms: [],
    findPanel: document.createElement('div'),
  })
  const keystrokes = await inTurns(5, () => keystroke(noteExtensions()), () => keystroke([]))
  return { withBig: folders.measured, withoutBig: folders.reference, note: keystrokes.measured, plain: keystrokes.reference }
}

const ratio = (a, b) => `${(a / b).toFixed(2)}x`
function print(prefix, figures) {
  console.log(`${prefix}folder_open_with_${MEGABYTES}mb_memo: ${figures.withBig.toFixed(1)} ms (reference ${prefix}folder_open_short_memo: ` +
    `${figures.withoutBig.toFixed(1)} ms, ratio ${ratio(figures.withBig, figures.withoutBig)})`)
  console.log(`${prefix}note_editor_keystroke_${MEGABYTES}mb: ${figures.note.toFixed(2)} ms (reference ${prefix}plain_editor_keystroke: ` +
    `${figures.plain.toFixed(2)} ms, ratio ${ratio(figures.note, figures.plain)})`)
}

const { browser, page } = await openBundlePage(ENTRY, 'big', HTML)
try {
  print('', await page.evaluate(measure, { MEGABYTES, CARDS }))
} finally {
  await browser.close()
}
print('window_', await evaluateInWebKit(ENTRY, 'big', HTML, measure, { MEGABYTES, CARDS }))
