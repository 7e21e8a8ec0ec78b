// Creating 10,000 cards through the data facade over the test kit (the fake bridge, the SQL plugin
// over better-sqlite3 with the real migrations, a fake vault in a temporary folder): rows plus
// files, per card. Reference: the same rows and files written directly, without bridge or facade.
// Usage: node bench/facade_create.mjs

import fs from 'node:fs'
import path from 'node:path'
import { startModuleServer } from './support/pageModules.mjs'

const CARDS = 10_000
const BLOCKS = 10
const server = await startModuleServer()

function report(name, milliseconds) {
  console.log(`${name}_per_card: ${((milliseconds * 1000) / CARDS).toFixed(1)} us`)
}

const content = (i) => `- [ ] step ${i} <!--created:2025-01-31-->\n- [x] done ${i}`

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { api } = await server.ssrLoadModule('/src/data/api.ts')
  const { vaultFileList } = await server.ssrLoadModule('/src/data/testing/vaultListing.ts')
  const kit = installTestKit()
  try {
    const folder = await api.createProject({ name: 'Bench' })
    // The floor: one insert and one atomic file write per card, straight to SQLite and the disk.
    const db = kit.sql.database()
    const insert = db.prepare('INSERT INTO project_items (project_id, uid, title, content, pos_x, pos_y) VALUES (?, ?, ?, ?, ?, ?)')
    const dir = path.join(kit.vault.root, 'notes', 'reference')
    fs.mkdirSync(dir, { recursive: true })
    // Facade and floor run in turns, a block each, so that a busy moment of the machine weighs on both alike.
    let facade = 0
    let reference = 0
    for (let block = 0; block < BLOCKS; block++) {
      const cards = Array.from({ length: CARDS / BLOCKS }, (_, index) => block * (CARDS / BLOCKS) + index)
      const started = performance.now()
      for (const i of cards) {
        await api.createProjectItem(folder.id, { kind: 'todo', title: `Card ${i}`, content: content(i), pos_x: i % 100, pos_y: i })
      }
      facade += performance.now() - started
      const referenceStarted = performance.now()
      for (const i of cards) {
        const uid = (0x100000 + i).toString(16).padStart(16, 'f')
        insert.run(folder.id, uid, `Card ${i}`, content(i), i % 100, i)
        const file = path.join(dir, `Card-${i}.${uid}.md`)
        fs.writeFileSync(file + '.part', `---\nid: ${uid}\ntitle: Card ${i}\n---\n\n${content(i)}`)
        fs.renameSync(file + '.part', file)
      }
      reference += performance.now() - referenceStarted
    }
    const files = vaultFileList(kit).filter((rel) => rel.startsWith('notes/') && !rel.startsWith('notes/reference/')).length
    if (files !== CARDS + 1) throw new Error(`expected ${CARDS + 1} files, found ${files}`)
    report('facade_create', facade)
    report('reference_direct_create', reference)
    console.log(`facade_create_ratio: ${(facade / reference).toFixed(2)}x (reference_direct_create)`)
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
