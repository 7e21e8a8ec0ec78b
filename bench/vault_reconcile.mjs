// Reconciling a vault of 10,000 notes in 200 folders in the real shell (browser mode): cold, into an
// empty database, and warm, at the next start with nothing changed. Each figure is the page's own
// measure "vault-reconcile", from its vault scan to its last reconciliation step. Reference: the same
// files read and hashed, and one row per file inserted in one transaction, straight into SQLite from
// Node with the page's durability. Cold imports and references run in pairs, each into a new home,
// and report their medians: one slow moment of the machine moves neither much.
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launchChromium, REPO, startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'
import { readHashInsertMs } from './support/readHashInsert.mjs'

const Database = createRequire(path.join(REPO, 'web/package.json'))('better-sqlite3')

const FOLDERS = 200
const NOTES_PER_FOLDER = 50
const NOTES = FOLDERS * NOTES_PER_FOLDER
const COLD_RUNS = 3
const UPDATED = '2026-03-01T10:00:00.000+09:00'
const DB = 'sqlite:lumora-note.db'

const uid = (prefix, n) => prefix + n.toString(16).padStart(15, '0')

function writeVault(vault) {
  const rels = []
  for (let folder = 0; folder < FOLDERS; folder++) {
    const folderUid = uid('a', folder)
    const dir = path.join(vault, 'notes', `Folder-${folder}.${folderUid}`)
    mkdirSync(dir, { recursive: true })
    writeFileSync(path.join(dir, '_folder.md'),
      `---\nid: ${folderUid}\ntitle: Folder ${folder}\nstatus: active\ncreated: ${UPDATED}\nupdated: ${UPDATED}\n---`)
    rels.push(path.join(dir, '_folder.md'))
    for (let note = 0; note < NOTES_PER_FOLDER; note++) {
      const cardUid = uid('b', folder * NOTES_PER_FOLDER + note)
      const body = Array.from({ length: 12 }, (_, line) => `- [ ] 할 일 ${line} of folder ${folder}`).join('\n')
      const file = path.join(dir, `메모-${note}.${cardUid}.md`)
      writeFileSync(file, `---\nid: ${cardUid}\nkind: todo\ntitle: 메모 ${note}\ncompleted: false\nhidden: false\n` +
        `favorite: false\ncreated: ${UPDATED}\nupdated: ${UPDATED}\n---\n\n${body}`)
      rels.push(file)
    }
  }
  return rels
}

/// Milliseconds of the page's reconciliation and the cards stored. Only the page measures: listening
/// to its requests from here would slow every bridge call down.
async function reconcileOnce(browser, home) {
  const shell = await startShell(home)
  const page = await browser.newPage()
  await page.goto(shell.url)
  await page.getByTestId('app-root').and(page.locator('[data-startup="done"]')).waitFor({ timeout: 30 * 60_000 })
  const { ms, cards } = await page.evaluate(async (db) => {
    const bridge = window.__ORVANE__
    await bridge.invoke('plugin:sql|load', { db })
    const rows = await bridge.invoke('plugin:sql|select', { db, query: 'SELECT COUNT(*) AS n FROM project_items', values: [] })
    return { ms: performance.getEntriesByName('vault-reconcile')[0].duration, cards: rows[0].n }
  }, DB)
  await page.close()
  await shell.stop()
  return { ms, cards }
}

/// The floor of a warm start: every file of the vault stat-ed, and the index read.
function warmFloor(vault, home) {
  const started = performance.now()
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name)
      if (entry.isDirectory()) walk(full)
      else statSync(full)
    }
  }
  walk(vault)
  const db = new Database(path.join(home, 'config', 'com.lumora.orvanenote', 'lumora-note.db'), { readonly: true })
  db.prepare('SELECT rel_path, mtime_ms, size FROM vault_index').all()
  db.close()
  return performance.now() - started
}

const homes = []
const browser = await launchChromium()
try {
  const colds = []
  const references = []
  for (let run = 0; run < COLD_RUNS; run++) {
    const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-reconcile-'))
    homes.push(home)
    const files = writeVault(path.join(home, 'data', 'com.lumora.orvanenote', 'vault'))
    const cold = await reconcileOnce(browser, home)
    if (cold.cards !== NOTES) throw new Error(`cold reconciliation stored ${cold.cards} cards, expected ${NOTES}`)
    colds.push(cold.ms)
    references.push(readHashInsertMs(files, path.join(home, 'reference.db')))
  }
  const home = homes[homes.length - 1]
  const warm = await reconcileOnce(browser, home)
  if (warm.cards !== NOTES) throw new Error(`warm reconciliation left ${warm.cards} cards, expected ${NOTES}`)
  const [coldMs, referenceMs] = [median(colds), median(references)]
  console.log(`vault_reconcile_cold_10k_median: ${coldMs.toFixed(0)} ms (reference read_hash_insert_10k_median: ${referenceMs.toFixed(0)} ms, ` +
    `ratio ${(coldMs / referenceMs).toFixed(2)})`)
  const floorMs = warmFloor(path.join(home, 'data', 'com.lumora.orvanenote', 'vault'), home)
  console.log(`vault_reconcile_warm_10k: ${warm.ms.toFixed(0)} ms (reference stat_walk_index_read_10k: ${floorMs.toFixed(0)} ms, ` +
    `ratio ${(warm.ms / floorMs).toFixed(2)})`)
} finally {
  await browser.close()
  for (const home of homes) rmSync(home, { recursive: true, force: true })
}
