// The floor of a cold vault import: the files read and hashed, and one row per file inserted in one
// transaction, straight into SQLite from Node with the page's durability.
import { createHash } from 'node:crypto'
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import path from 'node:path'
import { REPO } from './browserShell.mjs'

const Database = createRequire(path.join(REPO, 'web/package.json'))('better-sqlite3')

/// Milliseconds to read, hash and store `files` in a new database file `dbFile`.
export function readHashInsertMs(files, dbFile) {
  const db = new Database(dbFile)
  // The page's own settings: WAL at SQLite's default durability.
  db.pragma('journal_mode = WAL')
  db.exec('CREATE TABLE notes (rel TEXT PRIMARY KEY, hash TEXT, text TEXT)')
  const insert = db.prepare('INSERT INTO notes (rel, hash, text) VALUES (?, ?, ?)')
  const started = performance.now()
  db.transaction(() => {
    for (const file of files) {
      const text = readFileSync(file, 'utf8')
      insert.run(file, createHash('sha256').update(text).digest('hex'), text)
    }
  })()
  const ms = performance.now() - started
  db.close()
  return ms
}
