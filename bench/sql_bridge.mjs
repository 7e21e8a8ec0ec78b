// The SQL plugin through the bridge against the sqlite3 command-line tool on the same database:
// 10,000 single-row inserts inside one transaction, then 10,000 point selects.
// Usage: node bench/sql_bridge.mjs [path/to/orvane-note]   (default build/orvane-note)

import { spawn, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { createInterface } from 'node:readline'

const ROWS = 10_000
const DB = 'sqlite:lumora-note.db'
const INSERT = 'INSERT INTO app_settings (key, value) VALUES (?, ?)'
const SELECT = 'SELECT value FROM app_settings WHERE key = ?'

const program = process.argv[2] ?? 'build/orvane-note'
const home = mkdtempSync(join(tmpdir(), 'orvane-bench-'))
const databaseFile = join(home, 'config', 'com.lumora.orvanenote', 'lumora-note.db')

function startShell() {
  const env = { ...process.env, ORVANE_BROWSER: '1', HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data') }
  delete env.ORVANE_PORT
  const child = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'inherit'] })
  return new Promise((resolve, reject) => {
    child.on('error', reject)
    child.on('exit', (code) => reject(new Error(`${program} ended with status ${code} before it was ready`)))
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = /^ORVANE_URL=(http:\/\/[^/]+\/)#token=(\w+)$/.exec(line)
      if (match) resolve({ child, base: match[1], token: match[2] })
    })
  })
}

async function command(shell, name, payload) {
  const response = await fetch(`${shell.base}__ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Orvane-Token': shell.token },
    body: JSON.stringify(payload),
  })
  const answer = await response.json()
  if (!response.ok) throw new Error(`${name}: ${JSON.stringify(answer)}`)
  return answer
}

async function timed(work) {
  const started = performance.now()
  await work()
  return performance.now() - started
}

function sqlite3(script) {
  return timed(async () => {
    const run = spawnSync('sqlite3', [databaseFile], { input: script, stdio: ['pipe', 'ignore', 'inherit'] })
    if (run.status !== 0) throw new Error(`sqlite3 ended with status ${run.status}`)
  })
}

function report(name, milliseconds) {
  console.log(`${name}: ${milliseconds.toFixed(1)} ms`)
  console.log(`${name}_per_statement: ${((milliseconds * 1000) / ROWS).toFixed(1)} us`)
}

const key = (i) => `bench-${i}`
const value = (i) => `value ${i}`

try {
  const shell = await startShell()
  const execute = (query, values = []) => command(shell, 'plugin:sql|execute', { db: DB, query, values })

  const bridgeInsert = await timed(async () => {
    await execute('BEGIN')
    for (let i = 0; i < ROWS; i++) await execute(INSERT, [key(i), value(i)])
    await execute('COMMIT')
  })
  const bridgeSelect = await timed(async () => {
    for (let i = 0; i < ROWS; i++) {
      const rows = await command(shell, 'plugin:sql|select', { db: DB, query: SELECT, values: [key(i)] })
      if (rows.length !== 1 || rows[0].value !== value(i)) throw new Error(`row ${i} came back as ${JSON.stringify(rows)}`)
    }
  })
  await execute("DELETE FROM app_settings WHERE key LIKE 'bench-%'")
  shell.child.removeAllListeners('exit')
  await new Promise((resolve) => {
    shell.child.on('exit', resolve)
    shell.child.kill('SIGTERM')
  })

  const literal = (text) => `'${text.replaceAll("'", "''")}'`
  let inserts = 'BEGIN;\n'
  let selects = ''
  for (let i = 0; i < ROWS; i++) {
    inserts += `INSERT INTO app_settings (key, value) VALUES (${literal(key(i))}, ${literal(value(i))});\n`
    selects += `SELECT value FROM app_settings WHERE key = ${literal(key(i))};\n`
  }
  inserts += 'COMMIT;\n'
  const cliInsert = await sqlite3(inserts)
  const cliSelect = await sqlite3(selects)

  report('sql_bridge_insert_10k_in_transaction', bridgeInsert)
  report('sqlite3_cli_insert_10k_in_transaction', cliInsert)
  report('sql_bridge_point_select_10k', bridgeSelect)
  report('sqlite3_cli_point_select_10k', cliSelect)
} finally {
  rmSync(home, { recursive: true, force: true })
}
