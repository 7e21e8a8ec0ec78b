// A board of 1,000 cards and 1,500 dependency arrows rendered by React into jsdom over the test
// kit's real facade, seen through a window-sized scroll box: the frame time of dragging one card
// that many arrows touch (reference: the same cards and drag on a board without arrows), and the
// board's opening time with and without them.
// Usage: node bench/boardLinks.mjs

import { boardHostProps, startBoardPage } from './support/boardHost.mjs'
import { median } from './support/median.mjs'
import { ms, timeMounts } from './support/pageModules.mjs'

const CARDS = 1_000
const LINKS = 1_500
/// Arrows of the dragged card, in and out.
const GRABBED_LINKS = 12
const DRAG_FRAMES = 30
const VIEW = { width: 1400, height: 800 }

const { react, server } = await startBoardPage(VIEW)
const { createElement, createRoot, flushSync } = react

const pointer = (type, x, y) => new window.MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y })

function insertCards(db, projectId) {
  const insert = db.prepare('INSERT INTO project_items (uid, project_id, kind, title, content, sort_order, pos_x, pos_y) VALUES (?, ?, ?, ?, ?, ?, ?, ?)')
  for (let i = 0; i < CARDS; i++) {
    insert.run(`link${String(i).padStart(12, '0')}`, projectId, i % 3 ? 'memo' : 'todo', `카드 ${i}`, `본문 ${i}`, i, (i % 10) * 290, Math.floor(i / 10) * 19)
  }
}

// Edges always run from a lower to a higher id, so none closes a cycle. The grabbed card (the 15th)
// has its own share; the rest join neighbours and far cards across the canvas.
function insertLinks(db, ids) {
  const insert = db.prepare('INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (?, ?)')
  const pairs = new Set()
  const grabbed = 14
  for (let k = 1; k <= GRABBED_LINKS / 2; k++) {
    pairs.add(`${grabbed - k}>${grabbed}`)
    pairs.add(`${grabbed}>${grabbed + k * 11}`)
  }
  for (let i = 0; pairs.size < LINKS; i++) {
    const from = i % CARDS
    const round = Math.floor(i / CARDS)
    const to = Math.min(CARDS - 1, from + 1 + ((from * 37 + round * 53) % 200))
    if (from !== to && from !== grabbed && to !== grabbed) pairs.add(`${from}>${to}`)
  }
  for (const pair of pairs) {
    const [from, to] = pair.split('>').map(Number)
    insert.run(ids[from], ids[to])
  }
}

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { TaskBoardView } = await server.ssrLoadModule('/src/ui/board/TaskBoardView.tsx')
  const { drawnArea, isDrawn } = await server.ssrLoadModule('/src/ui/board/boardViewport.ts')
  const kit = installTestKit()
  try {
    const folder = await api.createProject({ name: '링크 벤치' })
    const db = kit.sql.database()
    insertCards(db, folder.id)
    const { items } = await api.getProjectItems(folder.id)
    insertLinks(db, items.map((item) => item.id))
    const { deps } = await api.getProjectItems(folder.id)
    if (deps.length !== LINKS) throw new Error(`expected ${LINKS} links, found ${deps.length}`)
    const grabbedItem = items[14]
    const props = (withLinks) => boardHostProps({ items, deps: withLinks ? deps : [], projectId: folder.id })

    const area = drawnArea({ scrollLeft: 0, scrollTop: 0, clientWidth: VIEW.width, clientHeight: VIEW.height }, 1)
    const drawnCount = items.filter((item) => isDrawn({ x: item.pos_x, y: item.pos_y, w: 260, h: 90 }, area)).length
    const Linked = () => createElement(TaskBoardView, props(true))
    const Bare = () => createElement(TaskBoardView, props(false))
    const linkedOpens = timeMounts(react, Linked, 5, '.board-card', drawnCount)
    const bareOpens = timeMounts(react, Bare, 5, '.board-card', drawnCount)
    console.log(`board_links_open_1000_1500_median: ${ms(median(linkedOpens.slice(1)))} (reference board_without_links_open: ${ms(median(bareOpens.slice(1)))}, ratio ${(median(linkedOpens.slice(1)) / median(bareOpens.slice(1))).toFixed(2)}x)`)

    const bare = await dragFrames(false)
    const linked = await dragFrames(true)
    console.log(`board_links_drag_linked_card_frame_median: ${ms(median(linked.frames))} (reference board_without_links_drag: ${ms(median(bare.frames))}, ratio ${(median(linked.frames) / median(bare.frames)).toFixed(2)}x)`)
    console.log(`board_links_drag_linked_card_frame_max: ${ms(Math.max(...linked.frames))}`)
    console.log(`board_links_arrows_drawn_of_1500: ${linked.arrows} (scroll box ${VIEW.width} x ${VIEW.height})`)

    // Drags the grabbed card 30 steps; answers each frame's time and the arrows drawn.
    async function dragFrames(withLinks) {
      const container = document.createElement('div')
      document.body.append(container)
      const root = createRoot(container)
      flushSync(() => root.render(createElement(withLinks ? Linked : Bare)))
      const grabbed = container.querySelector(`.board-card[data-item-id="${grabbedItem.id}"]`)
      const start = { x: grabbedItem.pos_x + 100, y: grabbedItem.pos_y + 40 }
      flushSync(() => grabbed.dispatchEvent(pointer('pointerdown', start.x, start.y)))
      const path = () => container.querySelector(`[data-arrow="dep:${grabbedItem.id}>${items[25].id}"] .board-edge`)?.getAttribute('d')
      const startPath = path()
      const frames = []
      const tick = () => new Promise((resolve) => setImmediate(resolve))
      for (let frame = 1; frame <= DRAG_FRAMES; frame++) {
        const left = `${Math.round((grabbedItem.pos_x + frame * 7) / 5) * 5}px`
        const began = performance.now()
        grabbed.dispatchEvent(pointer('pointermove', start.x + frame * 7, start.y + frame * 5))
        // A frame ends when the card stands at its new place; its arrows move in the same render.
        while (grabbed.style.left !== left) await tick()
        frames.push(performance.now() - began)
      }
      if (withLinks && path() === startPath) throw new Error("the dragged card's arrow did not follow it")
      flushSync(() => grabbed.dispatchEvent(pointer('pointerup', start.x + DRAG_FRAMES * 7, start.y + DRAG_FRAMES * 5)))
      const arrows = container.querySelectorAll('[data-arrow]').length
      if (withLinks && arrows === 0) throw new Error('no arrow was drawn')
      root.unmount()
      container.remove()
      return { frames, arrows }
    }
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
