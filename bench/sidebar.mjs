// The folder sidebar with 2,000 folders five levels deep, rendered by React into jsdom over the test
// kit's real facade in a window-high list: the first render (reference: the same tree rendered as
// bare nested lists), and a drag reorder from the drop to the new order on screen and to the last
// stored sort order.
// Usage: node bench/sidebar.mjs

import { median } from './support/median.mjs'
import { installJsdom, loadReact, ms, sizeElements, startModuleServer, timeMounts } from './support/pageModules.mjs'

const FOLDERS = 2_000
const ROOTS = 10
const BRANCHING = 4
const LIST_HEIGHT = 800
// What the sidebar draws of a long tree in a list of that height: rows of at least 24 pixels.
const DRAWN = Math.ceil((2 * LIST_HEIGHT) / 24)

await installJsdom()
// The folder list alone has a window's height, so the sidebar can tell which rows are on screen.
sizeElements('task-project-list', { height: LIST_HEIGHT })
const react = await loadReact()
const { createElement, useState, createRoot, flushSync } = react
const server = await startModuleServer()


// Breadth first: 10 roots, four children each, until 2,000 folders over five levels.
function insertTree(db) {
  const insert = db.prepare('INSERT INTO projects (uid, name, parent_id, sort_order) VALUES (?, ?, ?, ?)')
  let level = [null]
  let made = 0
  for (let depth = 0; made < FOLDERS; depth++) {
    const next = []
    for (const parent of level) {
      const count = parent === null ? ROOTS : BRANCHING
      for (let i = 0; i < count && made < FOLDERS; i++) {
        const id = insert.run(`bench${String(made).padStart(12, '0')}`, `폴더 ${depth}-${made} 📁`, parent, i).lastInsertRowid
        next.push(Number(id))
        made++
      }
    }
    level = next
  }
}

function dragEvent(type, clientY = 0) {
  const event = new window.Event(type, { bubbles: true, cancelable: true })
  const data = { effectAllowed: 'all', dropEffect: 'none', setData() {}, getData: () => '', types: [] }
  Object.defineProperties(event, { dataTransfer: { value: data }, clientY: { value: clientY } })
  return event
}

try {
  const pause = () => new Promise((resolve) => setTimeout(resolve, 1))
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { FolderSidebar } = await server.ssrLoadModule('/src/ui/sidebar/FolderSidebar.tsx')
  const { buildFolderTree } = await server.ssrLoadModule('/src/data/folderTree.ts')
  const kit = installTestKit()
  try {
    await api.getProjects()
    insertTree(kit.sql.database())
    const { projects } = await api.getProjects()

    let reloads = 0
    function Harness() {
      const [folders, setFolders] = useState(projects)
      const workspace = {
        folders,
        selectedId: null,
        homeShown: true,
        settingsOrManualOpen: false,
        cardDragHoverId: null,
        treeKeysBlocked: () => false,
        setFolders,
        reloadFolders: async () => {
          const list = (await api.getProjects()).projects
          setFolders(list)
          reloads++
          return list
        },
        closePages() {},
        showHome() {},
        leaveHome() {},
        openFolder() {},
        select() {},
        confirm: async () => false,
        removeKeptConfirm() {},
        showError: (error) => {
          throw error
        },
      }
      return createElement(FolderSidebar, { workspace })
    }

    const renders = timeMounts(react, Harness, 5, '.task-project-row', DRAWN)

    // Reference: the same tree as bare nested lists, no rows, icons or handlers.
    const tree = buildFolderTree(projects)
    const bare = (list) =>
      createElement('ul', null, list.map((f) => createElement('li', { key: f.id }, f.name, bare(tree.children.get(f.id) ?? []))))
    const refContainer = document.createElement('div')
    const refRoot = createRoot(refContainer)
    const refStarted = performance.now()
    flushSync(() => refRoot.render(bare(tree.roots)))
    const bareTree = performance.now() - refStarted
    refRoot.unmount()
    console.log(`sidebar_first_render_2000: ${ms(renders[0])}`)
    const typical = median(renders.slice(1))
    console.log(`sidebar_render_2000_median: ${ms(typical)} (reference bare_tree_render_2000: ${ms(bareTree)}, ratio ${(typical / bareTree).toFixed(2)}x)`)

    // Drag the last root before the first one: ten sort orders change.
    const container = document.createElement('div')
    document.body.append(container)
    const root = createRoot(container)
    flushSync(() => root.render(createElement(Harness)))
    // Scrolled to the end, so the last root is drawn.
    const list = container.querySelector('.task-project-list')
    list.scrollTop = FOLDERS * 24
    list.dispatchEvent(new window.Event('scroll'))
    // Scrolling is a continuous event, which React renders on its scheduler.
    while (container.querySelectorAll('.task-project-row').length < FOLDERS) await pause()
    const rowOf = (id) => container.querySelector(`[data-project-id="${id}"]`)
    const [first, last] = [tree.roots[0].id, tree.roots[tree.roots.length - 1].id]
    rowOf(last).dispatchEvent(dragEvent('dragstart'))
    await pause()
    const before = reloads
    // Over the row and dropped at once, before its one-second nest timer can make it a nest target.
    const dropped = performance.now()
    flushSync(() => {
      rowOf(first).dispatchEvent(dragEvent('dragover'))
      rowOf(first).dispatchEvent(dragEvent('drop'))
    })
    const shown = performance.now()
    const firstRow = container.querySelector('.task-project-list > .task-project-row')
    if (firstRow.getAttribute('data-project-id') !== String(last)) throw new Error('the dragged folder is not first')
    console.log(`sidebar_reorder_drop_to_repaint: ${ms(shown - dropped)}`)
    while (reloads === before) await pause()
    console.log(`sidebar_reorder_drop_to_stored: ${ms(performance.now() - dropped)}`)
    const stored = (await api.getProjects()).projects.filter((f) => f.parent_id === null).map((f) => f.id)
    if (stored[0] !== last) throw new Error('the new order was not stored')
    root.unmount()
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
