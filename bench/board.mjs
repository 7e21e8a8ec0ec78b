// A board of 1,000 cards rendered by React into jsdom over the test kit's real facade, seen through a
// window-sized scroll box: opening the board (reference: the same cards as bare divs, mounted in
// turns with it) and the time until the margin's cards are filled in after the first frame, the frame
// time of dragging a group of 50 cards (reference: the same board holding only the cards it draws),
// and arranging all cards by date (on screen, and the positions stored through the facade).
// Usage: node bench/board.mjs

import { boardHostProps, startBoardPage } from './support/boardHost.mjs'
import { median } from './support/median.mjs'
import { ms, timeMounts } from './support/pageModules.mjs'

const CARDS = 1_000
const GROUP = 50
const DRAG_FRAMES = 30
// Board and reference mounts taken in pairs: enough that a slow moment of the machine moves the median little.
const OPEN_PAIRS = 15
const VIEW = { width: 1400, height: 800 }

const { react, server } = await startBoardPage(VIEW)
const { createElement, useState, createRoot, flushSync } = react

const pointer = (type, x, y, shiftKey = false) =>
  new window.MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y, shiftKey })

// Memos and todos over the canvas, created over a month in both stored time forms.
function insertCards(db, projectId) {
  const insert = db.prepare(
    'INSERT INTO project_items (uid, project_id, kind, title, content, sort_order, pos_x, pos_y, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
  )
  for (let i = 0; i < CARDS; i++) {
    const todo = i % 3 === 0
    const content = todo ? `- [x] 첫 일 ${i}\n- [ ] 둘째 일\n- [ ] 셋째 일` : `## 메모 ${i}\n\n본문 **굵게** 와 [링크](https://example.com) ${i}`
    const day = String(1 + (i % 28)).padStart(2, '0')
    const time = `${String(i % 24).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}:00`
    const created = i % 2 ? `2024-05-${day} ${time}` : `2024-05-${day}T${time}`
    insert.run(`card${String(i).padStart(12, '0')}`, projectId, todo ? 'todo' : 'memo', `카드 ${i}`, content, i,
      (i % 10) * 290, Math.floor(i / 10) * 19, created)
  }
}

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { TaskBoardView } = await server.ssrLoadModule('/src/ui/board/TaskBoardView.tsx')
  const { drawnArea, isDrawn } = await server.ssrLoadModule('/src/ui/board/boardViewport.ts')
  const kit = installTestKit()
  try {
    const folder = await api.createProject({ name: '벤치' })
    insertCards(kit.sql.database(), folder.id)
    const { items, deps } = await api.getProjectItems(folder.id)
    const saves = []
    const area = drawnArea({ scrollLeft: 0, scrollTop: 0, clientWidth: VIEW.width, clientHeight: VIEW.height }, 1)
    const drawnItems = items.filter((item) => isDrawn({ x: item.pos_x, y: item.pos_y, w: 260, h: 90 }, area))

    function Harness({ cards = items }) {
      const [list, setList] = useState(cards)
      const move = (positions) =>
        setList((now) => now.map((item) => {
          const p = positions.find((entry) => entry.item_id === item.id)
          return p ? { ...item, pos_x: p.pos_x, pos_y: p.pos_y } : item
        }))
      return createElement(TaskBoardView, boardHostProps({
        items: list, deps, projectId: folder.id,
        onBulkMove(positions, asUser) {
          move(positions)
          saves.push(api.updateProjectItemPositions(folder.id, positions, asUser))
        },
      }))
    }

    // Board and reference mount in turns, so that a busy moment of the machine weighs on both alike.
    const Bare = () => items.map((item) => createElement('div', { key: item.id, style: { position: 'absolute', left: item.pos_x, top: item.pos_y } }, item.title))
    const opens = []
    const bares = []
    for (let run = 0; run < OPEN_PAIRS; run++) {
      opens.push(...timeMounts(react, Harness, 1, '.board-card', drawnItems.length))
      bares.push(...timeMounts(react, Bare, 1, 'div', items.length))
    }
    const bare = median(bares.slice(1))
    const fills = []
    for (let run = 0; run < 5; run++) fills.push(await timeFill())
    console.log(`board_open_1000_first: ${ms(opens[0])}`)
    console.log(`board_open_1000_median: ${ms(median(opens.slice(1)))} (reference bare_cards_render_1000: ${ms(bare)}, ratio ${(median(opens.slice(1)) / bare).toFixed(2)}x)`)
    console.log(`board_open_1000_margin_filled_median: ${ms(median(fills.slice(1)))} (first frame, its paint and the margin's cards filled in)`)
    console.log(`board_cards_drawn_of_1000: ${drawnItems.length} (scroll box ${VIEW.width} x ${VIEW.height})`)

    const reference = await dragFrames(drawnItems)
    const whole = await dragFrames(items)
    console.log(`board_group_drag_50_frame_median: ${ms(median(whole.frames))} (reference drawn_cards_only_board: ${ms(median(reference.frames))}, ratio ${(median(whole.frames) / median(reference.frames)).toFixed(2)}x)`)
    console.log(`board_group_drag_50_frame_max: ${ms(Math.max(...whole.frames))}`)

    const { container, root } = whole
    const dateButton = [...container.querySelectorAll('.board-sort-group button')].find((button) => button.textContent === '날짜')
    const arranged = performance.now()
    flushSync(() => dateButton.click())
    console.log(`board_arrange_by_date_1000_to_screen: ${ms(performance.now() - arranged)}`)
    await Promise.all(saves.splice(0))
    console.log(`board_arrange_by_date_1000_to_stored: ${ms(performance.now() - arranged)}`)
    const stored = (await api.getProjectItems(folder.id)).items
    if (stored.every((item) => item.pos_y === items.find((old) => old.id === item.id).pos_y)) throw new Error('the arrangement was not stored')
    root.unmount()
    // The vault writes of the moved cards follow 300 ms later; let them finish before the kit goes.
    await new Promise((resolve) => setTimeout(resolve, 3000))

    // Every drawn card is whole once the frame after the first has run: the cards of the margin come
    // as outlines first.
    async function filledIn(container) {
      const limit = performance.now() + 10_000
      // Outlines are the canvas's cards without children; a walk of the canvas costs far less than a query.
      const canvas = container.querySelector('.board-canvas')
      const outlines = () => [...canvas.children].filter((node) => node.classList.contains('board-card') && !node.firstElementChild).length
      while (outlines() > 0) {
        if (performance.now() > limit) throw new Error('the margin cards were not filled in within 10 s')
        await new Promise((resolve) => setTimeout(resolve, 5))
      }
    }

    // Mounts the board and answers the milliseconds until its margin is filled in.
    async function timeFill() {
      const container = document.createElement('div')
      document.body.append(container)
      const root = createRoot(container)
      const started = performance.now()
      flushSync(() => root.render(createElement(Harness)))
      await filledIn(container)
      const took = performance.now() - started
      root.unmount()
      container.remove()
      return took
    }

    // Drags the first 50 drawn cards as one group over a board of `cards`; answers each frame's time
    // and the mounted board. The reference board's root is unmounted.
    async function dragFrames(cards) {
      const container = document.createElement('div')
      document.body.append(container)
      const root = createRoot(container)
      flushSync(() => root.render(createElement(Harness, { cards })))
      await filledIn(container)
      const cardOf = (item) => container.querySelector(`.board-card[data-item-id="${item.id}"]`)
      const group = drawnItems.slice(0, GROUP)
      for (const item of group) flushSync(() => {
        cardOf(item).dispatchEvent(pointer('pointerdown', item.pos_x + 10, item.pos_y + 10, true))
      })
      if (container.querySelectorAll('.board-card.selected').length !== GROUP) throw new Error('the group is not selected')
      const grabbed = cardOf(group[0])
      const start = { x: group[0].pos_x + 10, y: group[0].pos_y + 10 }
      flushSync(() => grabbed.dispatchEvent(pointer('pointerdown', start.x, start.y)))
      const frames = []
      // Moves are continuous events, which React renders on its scheduler: a frame ends when the
      // grabbed card stands at its new snapped place.
      const tick = () => new Promise((resolve) => setImmediate(resolve))
      for (let frame = 1; frame <= DRAG_FRAMES; frame++) {
        const left = `${Math.round((group[0].pos_x + frame * 7) / 5) * 5}px`
        const began = performance.now()
        grabbed.dispatchEvent(pointer('pointermove', start.x + frame * 7, start.y + frame * 5))
        while (grabbed.style.left !== left) await tick()
        frames.push(performance.now() - began)
      }
      flushSync(() => grabbed.dispatchEvent(pointer('pointerup', start.x + DRAG_FRAMES * 7, start.y + DRAG_FRAMES * 5)))
      if (saves.length !== 1) throw new Error('the group move was not saved')
      await Promise.all(saves.splice(0))
      if (cards !== items) {
        root.unmount()
        container.remove()
      }
      return { frames, container, root }
    }
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
