// Reconciling a vault of 10,000 notes in 200 folders in the real shell (browser mode): cold, into an
// empty database, and warm, at the next start with nothing changed. Each figure runs from the page's
// vault scan to its last reconciliation step. Reference: the same files read and hashed, and one row
// per file inserted, straight into SQLite from Node.
import { createHash } from 'node:crypto'
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launchChromium, REPO, startShell } from './support/browserShell.mjs'

const Database = createRequire(path.join(REPO, 'web/package.json'))('better-sqlite3')

const FOLDERS = 200
const NOTES_PER_FOLDER = 50
const NOTES = FOLDERS * NOTES_PER_FOLDER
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

/// Milliseconds from the page's vault scan to the end of its reconciliation, and the cards stored.
async function reconcileOnce(browser, home) {
  const shell = await startShell(home)
  const page = await browser.newPage()
  const command = (request) => decodeURIComponent(new URL(request.url()).pathname.replace(/^\/__ipc\//, ''))
  let scanStarted = 0
  let reconciled = 0
  page.on('request', (request) => {
    if (command(request) === 'vault_scan' && !scanStarted) scanStarted = performance.now()
  })
  page.on('requestfinished', (request) => {
    if (command(request) === 'vault_prune_empty_dirs' && !reconciled) reconciled = performance.now()
  })
  await page.goto(shell.url)
  await page.getByTestId('app-root').and(page.locator('[data-startup="done"]')).waitFor({ timeout: 30 * 60_000 })
  const cards = await page.evaluate(async (db) => {
    const bridge = window.__ORVANE__
    await bridge.invoke('plugin:sql|load', { db })
    const rows = await bridge.invoke('plugin:sql|select', { db, query: 'SELECT COUNT(*) AS n FROM project_items', values: [] })
    return rows[0].n
  }, DB)
  await page.close()
  await shell.stop()
  return { ms: reconciled - scanStarted, cards }
}

function reference(files, scratch) {
  const db = new Database(path.join(scratch, 'reference.db'))
  // The page's own settings: WAL, synced at checkpoints, one statement at a time.
  db.pragma('journal_mode = WAL')
  db.pragma('synchronous = NORMAL')
  db.exec('CREATE TABLE notes (rel TEXT PRIMARY KEY, hash TEXT, text TEXT)')
  const insert = db.prepare('INSERT INTO notes (rel, hash, text) VALUES (?, ?, ?)')
  const started = performance.now()
  for (const file of files) {
    const text = readFileSync(file, 'utf8')
    insert.run(file, createHash('sha256').update(text).digest('hex'), text)
  }
  const ms = performance.now() - started
  db.close()
  return ms
}

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-reconcile-'))
const browser = await launchChromium()
try {
  const files = writeVault(path.join(home, 'data', 'com.lumora.orvanenote', 'vault'))
  const cold = await reconcileOnce(browser, home)
  if (cold.cards !== NOTES) throw new Error(`cold reconciliation stored ${cold.cards} cards, expected ${NOTES}`)
  const warm = await reconcileOnce(browser, home)
  if (warm.cards !== NOTES) throw new Error(`warm reconciliation left ${warm.cards} cards, expected ${NOTES}`)
  console.log(`vault_reconcile_cold_10k: ${cold.ms.toFixed(0)} ms`)
  console.log(`vault_reconcile_warm_10k: ${warm.ms.toFixed(0)} ms`)
  console.log(`reference_read_hash_insert_10k: ${reference(files, home).toFixed(0)} ms`)
} finally {
  await browser.close()
  rmSync(home, { recursive: true, force: true })
}
