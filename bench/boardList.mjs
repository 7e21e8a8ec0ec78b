// List mode of a board of 1,000 cards, rendered by React into jsdom over the test kit's real facade
// with a window-sized board: switching the board to list mode until the file list shows (reference:
// the same rows rendered as bare divs), and the frame time of scrolling the file list one box down
// until the rows there are drawn (reference: the same rows appended as bare divs).
// Usage: node bench/boardList.mjs

import { boardHostProps } from './support/boardHost.mjs'
import { median } from './support/median.mjs'
import { installJsdom, loadReact, ms, startModuleServer } from './support/pageModules.mjs'

const CARDS = 1_000
const RUNS = 5
const SCROLL_FRAMES = 15
const VIEW = { width: 1400, height: 800 }
const LIST_BODY_HEIGHT = 700

await installJsdom()
const react = await loadReact()
const { createElement, createRoot, flushSync } = react
window.Element.prototype.getBoundingClientRect = () => ({ left: 0, top: 0, right: 4000, bottom: 3000, width: 4000, height: 3000, x: 0, y: 0 })
// jsdom lays nothing out: the board's scroll box has the window's size and the file list's body a
// box's height, so both can tell what is on screen.
const SIZES = { 'board-scroll': VIEW, 'board-file-list-body': { width: 231, height: LIST_BODY_HEIGHT } }
for (const [name, key] of [['clientWidth', 'width'], ['clientHeight', 'height']]) {
  Object.defineProperty(window.HTMLElement.prototype, name, {
    configurable: true,
    get() {
      const sized = Object.keys(SIZES).find((className) => this.classList.contains(className))
      return sized ? SIZES[sized][key] : 0
    },
  })
}
const server = await startModuleServer()

function insertCards(db, projectId) {
  const insert = db.prepare('INSERT INTO project_items (uid, project_id, kind, title, content, sort_order, pos_x, pos_y, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)')
  for (let i = 0; i < CARDS; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0')
    const time = `${String(i % 24).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}:00`
    // Both stored time forms, as real folders hold them.
    const created = i % 2 ? `2024-05-${day} ${time}` : `2024-05-${day}T${time}.000000`
    insert.run(`list${String(i).padStart(12, '0')}`, projectId, i % 3 ? 'memo' : 'todo', `카드 ${i}`, `본문 ${i}`, i, (i % 10) * 290, Math.floor(i / 10) * 19, created, created)
  }
}

const tick = () => new Promise((resolve) => setImmediate(resolve))

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { TaskBoardView } = await server.ssrLoadModule('/src/ui/board/TaskBoardView.tsx')
  const kit = installTestKit()
  try {
    const folder = await api.createProject({ name: '목록 벤치' })
    insertCards(kit.sql.database(), folder.id)
    const { items, deps } = await api.getProjectItems(folder.id)
    const props = boardHostProps({ items, deps, projectId: folder.id })
    const rowsOf = (container) => container.querySelectorAll('.board-file-row').length

    const opens = []
    const frames = []
    let drawnFirst = 0
    for (let run = 0; run < RUNS; run++) {
      const container = document.createElement('div')
      document.body.append(container)
      const root = createRoot(container)
      flushSync(() => root.render(createElement(TaskBoardView, props)))
      const button = [...container.querySelectorAll('button')].find((node) => node.textContent.trim() === '목록')
      const started = performance.now()
      flushSync(() => button.click())
      while (rowsOf(container) === 0) await tick()
      opens.push(performance.now() - started)
      drawnFirst = rowsOf(container)
      if (run === RUNS - 1) {
        const body = container.querySelector('.board-file-list-body')
        for (let frame = 1; frame <= SCROLL_FRAMES && rowsOf(container) < CARDS; frame++) {
          const before = rowsOf(container)
          const began = performance.now()
          body.scrollTop = frame * LIST_BODY_HEIGHT
          body.dispatchEvent(new window.Event('scroll'))
          while (rowsOf(container) === before) await tick()
          frames.push(performance.now() - began)
        }
      }
      root.unmount()
      container.remove()
    }

    // References: the rows as bare divs with their titles and dates, all at once and appended.
    const bareRows = (count) => items.slice(0, count).map((item) => createElement('div', { key: item.id }, createElement('span', null, item.title), createElement('div', null, String(item.created_at).slice(0, 10))))
    const refContainer = document.createElement('div')
    const refRoot = createRoot(refContainer)
    let started = performance.now()
    flushSync(() => refRoot.render(bareRows(drawnFirst)))
    const bareOpen = performance.now() - started
    const rowsPerFrame = Math.ceil(LIST_BODY_HEIGHT / 50)
    const bareFrames = []
    for (let frame = 1; frame <= frames.length; frame++) {
      started = performance.now()
      flushSync(() => refRoot.render(bareRows(drawnFirst + frame * rowsPerFrame)))
      bareFrames.push(performance.now() - started)
    }
    refRoot.unmount()

    console.log(`board_list_mode_open_1000_first: ${ms(opens[0])}`)
    console.log(`board_list_mode_open_1000_median: ${ms(median(opens.slice(1)))} (reference bare_rows_render_${drawnFirst}: ${ms(bareOpen)}, ratio ${(median(opens.slice(1)) / bareOpen).toFixed(2)}x)`)
    console.log(`board_list_rows_drawn_of_1000: ${drawnFirst} (list body height ${LIST_BODY_HEIGHT})`)
    console.log(`board_list_scroll_frame_median: ${ms(median(frames))} (reference bare_rows_append: ${ms(median(bareFrames))}, ratio ${(median(frames) / median(bareFrames)).toFixed(2)}x)`)
    console.log(`board_list_scroll_frame_max: ${ms(Math.max(...frames))}`)
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
