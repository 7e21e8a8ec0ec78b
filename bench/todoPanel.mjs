// The todo side panel over the test kit's real facade, rendered by React into jsdom: opening it on
// an inbox of 2,000 todos, and on a folder of 300 todo cards of five entries each, until every row
// the panel shows (a window's height of them and one more below; a card's head and each of its
// entries are rows) is drawn. Reference: the same lists read through the todo operations alone,
// without the panel.
// Usage: node bench/todoPanel.mjs

import { median } from './support/median.mjs'
import { installJsdom, loadReact, sizeElements, startModuleServer } from './support/pageModules.mjs'

const INBOX_TODOS = 2_000
const CARDS = 300
const ENTRIES = 5
const RUNS = 7
const BODY_HEIGHT = 800
// What the panel draws of a long list in a body of that height: rows of at least 24 pixels.
const DRAWN = Math.ceil((2 * BODY_HEIGHT) / 24)

await installJsdom()
// The panel's body alone has a window's height, so the panel can tell which rows are on screen.
sizeElements('task-todo-body', { height: BODY_HEIGHT })
const { createElement, createRoot, flushSync } = await loadReact()
const server = await startModuleServer()

const ms = (value) => `${value.toFixed(1)} ms`
const pause = () => new Promise((resolve) => setTimeout(resolve, 0))

function insertRows(db, inboxId, folderId) {
  const insert = db.prepare(
    "INSERT INTO project_items (uid, project_id, kind, title, content, due_date, created_at) VALUES (?, ?, 'todo', ?, ?, ?, ?)",
  )
  const day = (n) => `2025-${String((n % 12) + 1).padStart(2, '0')}-${String((n % 28) + 1).padStart(2, '0')}`
  for (let i = 0; i < INBOX_TODOS; i++) {
    insert.run(`inbox${String(i).padStart(11, '0')}`, inboxId, `할일 ${i} ✅`, `상세 ${i}\n둘째 줄`, i % 3 ? day(i) : null, `2025-01-01T00:00:${String(i % 60).padStart(2, '0')}`)
  }
  for (let i = 0; i < CARDS; i++) {
    const lines = Array.from({ length: ENTRIES }, (_, e) => `- [ ] 항목 ${i}-${e} <!--due:${day(i + e)}--> <!--created:2025-01-0${(e % 9) + 1}T10:00:00-->`)
    insert.run(`card${String(i).padStart(12, '0')}`, folderId, `카드 ${i}`, lines.join('\n'), day(i), '2025-01-01T00:00:00')
  }
}

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { ensureInboxProject } = await server.ssrLoadModule('/src/data/facade/inboxProject.ts')
  const { listInboxTodos, listFolderTodoCards } = await server.ssrLoadModule('/src/data/todos/todoOps.ts')
  const { TodoSidePanel } = await server.ssrLoadModule('/src/ui/todoPanel/TodoSidePanel.tsx')
  const kit = installTestKit()
  try {
    const inbox = await ensureInboxProject()
    const folder = await api.createProject({ name: '업무 📁' })
    insertRows(kit.sql.database(), inbox.id, folder.id)

    // A todo is one row, a card its head and one per entry. The rows drawn are counted through a
    // live collection, which is cheap enough not to weigh on the time measured; the room for the
    // rest is the body's last child.
    async function openPanel(stored, totalRows) {
      const expected = Math.min(totalRows, DRAWN)
      const times = []
      for (let run = 0; run < RUNS; run++) {
        localStorage.setItem('todo_panel_folder_id', stored)
        const container = document.createElement('div')
        document.body.append(container)
        const root = createRoot(container)
        const started = performance.now()
        flushSync(() => root.render(createElement(TodoSidePanel, { open: true, onClose() {} })))
        const body = container.querySelector('.task-todo-body')
        const rows = body.getElementsByClassName('task-todo-row')
        const settled = () => rows.length === expected && (totalRows <= DRAWN || body.lastElementChild?.classList.contains('task-todo-rest'))
        while (!settled()) await pause()
        times.push(performance.now() - started)
        root.unmount()
        container.remove()
      }
      return times
    }

    const inboxTimes = await openPanel('inbox', INBOX_TODOS)
    const cardTimes = await openPanel(String(folder.id), CARDS * (1 + ENTRIES))

    const reads = async (read) => {
      const times = []
      for (let run = 0; run < RUNS; run++) {
        const started = performance.now()
        await read()
        times.push(performance.now() - started)
      }
      return median(times)
    }
    const inboxRead = await reads(listInboxTodos)
    const cardsRead = await reads(() => listFolderTodoCards(folder.id))
    const report = (name, times, reference, read) => {
      console.log(`${name}_first: ${ms(times[0])}`)
      const typical = median(times.slice(1))
      console.log(`${name}_median: ${ms(typical)} (reference ${reference}: ${ms(read)}, ratio ${(typical / read).toFixed(2)}x)`)
    }
    report('todo_panel_open_inbox_2000', inboxTimes, 'read_inbox_2000_median', inboxRead)
    report('todo_panel_open_folder_300_cards', cardTimes, 'read_folder_300_cards_median', cardsRead)
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
