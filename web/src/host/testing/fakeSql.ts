/// The shell's SQL plugin for Node-side tests: the same four commands over better-sqlite3 in memory,
/// with the application database built from the real migration files. Not for the page bundle.

import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import BetterSqlite3 from 'better-sqlite3'
import { PACKED_TAG } from '../packedRuns'

/// The folder of the shell's migration texts, the same files the shell compiles in. Built from a path:
/// Vite rewrites `new URL(..., import.meta.url)` into a page address in browser-like test environments.
export const MIGRATIONS_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../../shell/config/migrations')

const APP_DATABASE_URL = 'sqlite:lumora-note.db'
const SCHEME = 'sqlite:'

/// Applies every migration file in version order, each in a transaction of its own.
export function applyAppMigrations(db: BetterSqlite3.Database): void {
  const files = readdirSync(MIGRATIONS_DIR)
    .filter((name) => /^\d+_.+\.sql$/.test(name))
    .sort((a, b) => parseInt(a, 10) - parseInt(b, 10))
  for (const file of files) {
    const sql = readFileSync(path.join(MIGRATIONS_DIR, file), 'utf8')
    db.transaction(() => db.exec(sql))()
  }
}

/// The SQL plugin's commands, answering as the shell does: resolves with the JSON answer or rejects
/// with the error text. A script of several statements runs inside a savepoint, as in the shell.
export interface FakeSql {
  handles(cmd: string): boolean
  /// `args` are the bridge's payload, for "plugin:sql|execute" possibly a batch's packed bytes.
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>
  /// The database behind a URL, for a test's own checks; created (and migrated) on first use.
  database(url?: string): BetterSqlite3.Database
  dispose(): void
}

function databaseName(url: unknown): string {
  if (typeof url !== 'string' || !url.startsWith(SCHEME)) throw `database URL must begin with "sqlite:": ${String(url)}`
  const name = url.slice(SCHEME.length)
  if (name === '' || name === '.' || name === '..' || /[/\\\0]/.test(name))
    throw `database name must be a plain file name: ${url}`
  return url
}

function bindable(value: unknown): unknown {
  if (typeof value === 'boolean') return value ? 1n : 0n
  // The shell reads a whole number from JSON as an integer; better-sqlite3 would bind a real.
  if (typeof value === 'number' && Number.isSafeInteger(value)) return BigInt(value)
  if (value !== null && typeof value === 'object') return JSON.stringify(value)
  return value
}

/// Blobs as arrays of bytes, as the shell's JSON carries them; a row without blobs stays as it is.
function jsonRow(row: Record<string, unknown>): Record<string, unknown> {
  for (const column in row) {
    const value = row[column]
    if (Buffer.isBuffer(value)) row[column] = [...value]
  }
  return row
}

/// The statements of a script with the number of "?" parameters of each. Quotes, bracketed names
/// and comments are skipped; the page writes only plain "?" parameters.
export function splitStatements(script: string): { sql: string; parameters: number }[] {
  const statements: { sql: string; parameters: number }[] = []
  let start = 0
  let parameters = 0
  let at = 0
  const closing: Record<string, string> = { "'": "'", '"': '"', '`': '`', '[': ']' }
  while (at < script.length) {
    const c = script[at]
    if (c in closing) {
      const end = script.indexOf(closing[c], at + 1)
      at = end < 0 ? script.length : end + 1
    } else if (script.startsWith('--', at)) {
      const end = script.indexOf('\n', at)
      at = end < 0 ? script.length : end + 1
    } else if (script.startsWith('/*', at)) {
      const end = script.indexOf('*/', at + 2)
      at = end < 0 ? script.length : end + 2
    } else {
      if (c === '?') parameters++
      if (c === ';') {
        statements.push({ sql: script.slice(start, at + 1), parameters })
        start = at + 1
        parameters = 0
      }
      at++
    }
  }
  statements.push({ sql: script.slice(start), parameters })
  return statements.filter((statement) => statement.sql.replace(/;/g, '').trim() !== '')
}

// What the shell keeps for repeated texts, by database: each text's statements as split, and the
// parsed statement of each.
interface TextCache {
  scripts: Map<string, { sql: string; parameters: number }[]>
  statements: Map<string, BetterSqlite3.Statement>
}
const textCaches = new WeakMap<BetterSqlite3.Database, TextCache>()

function textCache(db: BetterSqlite3.Database): TextCache {
  let cache = textCaches.get(db)
  if (!cache) {
    cache = { scripts: new Map(), statements: new Map() }
    textCaches.set(db, cache)
  }
  return cache
}

function preparedStatement(db: BetterSqlite3.Database, query: string): BetterSqlite3.Statement {
  const { statements } = textCache(db)
  let statement = statements.get(query)
  if (!statement) {
    statement = db.prepare(query)
    statements.set(query, statement)
  }
  return statement
}

function splitScript(db: BetterSqlite3.Database, query: string): { sql: string; parameters: number }[] {
  const { scripts } = textCache(db)
  let statements = scripts.get(query)
  if (!statements) {
    statements = splitStatements(query)
    scripts.set(query, statements)
  }
  return statements
}

function runStatement(db: BetterSqlite3.Database, query: string, values: unknown[], keepRows: boolean): unknown {
  const statement = preparedStatement(db, query)
  if (keepRows && statement.reader) return (statement.all(values) as Record<string, unknown>[]).map(jsonRow)
  const outcome = statement.run(values)
  return keepRows ? [] : { rowsAffected: outcome.changes, lastInsertId: Number(outcome.lastInsertRowid) }
}

type SplitStatement = { sql: string; parameters: number }

/// Runs the statements in a savepoint, so that a failure in any of them leaves none applied.
function inSavepoint(db: BetterSqlite3.Database, run: () => unknown): unknown {
  db.exec('SAVEPOINT page_query')
  try {
    const answer = run()
    db.exec('RELEASE page_query')
    return answer
  } catch (error) {
    db.exec('ROLLBACK TO page_query; RELEASE page_query')
    throw error
  }
}

/// Runs the statements in turn, each with the next values for its parameters.
function runInTurn(db: BetterSqlite3.Database, statements: SplitStatement[], values: unknown[], keepRows: boolean): unknown {
  const rows: unknown[] = []
  let rowsAffected = 0
  let lastInsertId = 0
  let next = 0
  for (const { sql, parameters } of statements) {
    if (next + parameters > values.length) throw `the query has more parameters than the ${values.length} values given`
    const answer = runStatement(db, sql, values.slice(next, next + parameters), keepRows)
    next += parameters
    if (Array.isArray(answer)) rows.push(...answer)
    else {
      const outcome = answer as { rowsAffected: number; lastInsertId: number }
      rowsAffected += outcome.rowsAffected
      lastInsertId = outcome.lastInsertId
    }
  }
  if (next !== values.length) throw `the query has ${next} parameters but ${values.length} values were given`
  return keepRows ? rows : { rowsAffected, lastInsertId }
}

function runScript(db: BetterSqlite3.Database, statements: SplitStatement[], values: unknown[], keepRows: boolean): unknown {
  const used = statements.reduce((sum, statement) => sum + statement.parameters, 0)
  if (used !== values.length) throw `the query has ${used} parameters but ${values.length} values were given`
  return inSavepoint(db, () => runInTurn(db, statements, values, keepRows))
}

/// The script's statements in the order the runs name them by index, as one savepoint.
function runListed(db: BetterSqlite3.Database, query: string, runs: number[], values: unknown[], keepRows: boolean): unknown {
  const statements = splitScript(db, query)
  return inSavepoint(db, () => {
    const listed = runs.map((index) => {
      const statement = statements[index]
      if (!statement) throw `a run names statement ${index} but the query has ${statements.length}`
      return statement
    })
    return runInTurn(db, listed, values, keepRows)
  })
}

function runQuery(db: BetterSqlite3.Database, query: string, values: unknown[], runs: number[] | null, keepRows: boolean): unknown {
  if (runs) return runListed(db, query, runs, values, keepRows)
  const statements = splitScript(db, query)
  if (statements.length > 1) return runScript(db, statements, values, keepRows)
  return runStatement(db, query, values, keepRows)
}

const malformed = (why: string) => `malformed packed statement batch: ${why}`
// A byte-order mark opening the texts is text like any other.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })

/// The JSON form of a packed batch, read as the shell reads it.
function unpackRuns(packed: ArrayBuffer): Record<string, unknown> {
  const view = new DataView(packed)
  const bytes = new Uint8Array(packed)
  const headEnd = bytes.length < 4 ? Infinity : 4 + view.getUint32(0, true)
  if (headEnd > bytes.length) throw malformed('the header is cut short')
  let header: unknown
  try {
    header = JSON.parse(utf8.decode(bytes.subarray(4, headEnd)))
  } catch {
    header = null
  }
  if (header === null || typeof header !== 'object' || Array.isArray(header) || 'values' in header) {
    throw malformed('the header is not an object without values')
  }
  if (!Array.isArray((header as { runs?: unknown }).runs)) {
    throw 'invalid args `runs` for command `plugin:sql|execute`: expected an array of statement indexes'
  }
  const textsEnd = headEnd + 4 > bytes.length ? Infinity : headEnd + 4 + view.getUint32(headEnd, true)
  if (textsEnd > bytes.length) throw malformed('the texts are cut short')
  let texts: string
  try {
    texts = utf8.decode(bytes.subarray(headEnd + 4, textsEnd))
  } catch {
    throw malformed('the texts are not UTF-8')
  }
  let textAt = 0
  const values: unknown[] = []
  for (let at = textsEnd; at < bytes.length; ) {
    const tag = bytes[at++]
    const size = tag === PACKED_TAG.null ? 0 : tag === PACKED_TAG.text ? 4 : 8
    if (tag > PACKED_TAG.text) throw malformed(`unknown value tag ${tag}`)
    if (at + size > bytes.length) throw malformed('a value is cut short')
    if (tag === PACKED_TAG.null) values.push(null)
    else if (tag === PACKED_TAG.integer) values.push(Number(view.getBigInt64(at, true)))
    else if (tag === PACKED_TAG.real) values.push(view.getFloat64(at, true))
    else {
      const end = textAt + view.getUint32(at, true)
      const last = texts.charCodeAt(end - 1)
      if (end > texts.length || (last >= 0xd800 && last < 0xdc00)) throw malformed('a text value runs past the texts or splits a character')
      values.push(texts.slice(textAt, end))
      textAt = end
    }
    at += size
  }
  if (textAt < texts.length) throw malformed('texts are left over after the last value')
  return { ...header, values }
}

/// A fresh set of in-memory databases; "sqlite:lumora-note.db" is loaded and migrated as at a start.
/// A closed database keeps its rows for the next load, as the shell's file does.
export function createFakeSql(): FakeSql {
  const databases = new Map<string, BetterSqlite3.Database>()
  // The shell opens the application database at start.
  const loaded = new Set<string>([APP_DATABASE_URL])
  // The last named statement batch that landed, per database.
  const landedBatches = new Map<string, string>()

  function database(url: string = APP_DATABASE_URL): BetterSqlite3.Database {
    let db = databases.get(url)
    if (!db) {
      db = new BetterSqlite3(':memory:')
      // better-sqlite3's build enforces foreign keys from the start, the system SQLite does not. Off here,
      // so that a page whose database handle forgets to switch them on fails its tests.
      db.pragma('foreign_keys = OFF')
      if (url === APP_DATABASE_URL) applyAppMigrations(db)
      databases.set(url, db)
    }
    return db
  }

  function loadedDatabase(args: Record<string, unknown>): BetterSqlite3.Database {
    const url = databaseName(args.db)
    if (!loaded.has(url)) throw `database ${url} is not loaded`
    return database(url)
  }

  function queryArgs(cmd: string, args: Record<string, unknown>): [string, unknown[], number[] | null] {
    if (typeof args.query !== 'string') throw `invalid args \`query\` for command \`${cmd}\`: expected a string`
    const values = args.values ?? []
    if (!Array.isArray(values)) throw `invalid args \`values\` for command \`${cmd}\`: expected an array`
    const runs = args.runs ?? null
    if (runs !== null && (!Array.isArray(runs) || !runs.every((index) => Number.isSafeInteger(index) && index >= 0))) {
      throw `invalid args \`runs\` for command \`${cmd}\`: expected an array of statement indexes`
    }
    return [args.query, values.map(bindable), runs as number[] | null]
  }

  const commands: Record<string, (cmd: string, args: Record<string, unknown>) => unknown> = {
    'plugin:sql|load': (_cmd, args) => {
      const url = databaseName(args.db)
      database(url)
      loaded.add(url)
      return url
    },
    'plugin:sql|execute': (cmd, args) => {
      const db = loadedDatabase(args)
      const url = String(args.db)
      for (const key of ['batch', 'after']) {
        if (args[key] != null && typeof args[key] !== 'string') throw `invalid args \`${key}\` for command \`${cmd}\`: expected a string`
      }
      // A named batch runs only right behind the landing of the batch it names as "after".
      if (args.after != null && landedBatches.get(url) !== args.after) throw `statement batch ${String(args.after)} has not landed`
      const query = queryArgs(cmd, args)
      try {
        const outcome = runQuery(db, ...query, false)
        if (typeof args.batch === 'string') landedBatches.set(url, args.batch)
        return outcome
      } catch (error) {
        if (args.batch != null) landedBatches.delete(url)
        throw error
      }
    },
    'plugin:sql|select': (cmd, args) => runQuery(loadedDatabase(args), ...queryArgs(cmd, args), true),
    'plugin:sql|close': (_cmd, args) => {
      const url = databaseName(args.db)
      // Closing the shell's connection ends a transaction left open.
      if (loaded.has(url) && database(url).inTransaction) database(url).exec('ROLLBACK')
      return loaded.delete(url)
    },
  }

  return {
    handles: (cmd) => cmd in commands,
    invoke: async (cmd, args) => {
      const command = commands[cmd]
      if (!command) throw `Command ${cmd} not found`
      try {
        // Only a batch comes packed; the other commands find no JSON object in bytes.
        const bytes: unknown = args
        const fields = !(bytes instanceof ArrayBuffer) ? args : cmd === 'plugin:sql|execute' ? unpackRuns(bytes) : {}
        return command(cmd, fields)
      } catch (error) {
        // The shell answers every failure as its text.
        throw error instanceof Error ? error.message : error
      }
    },
    database,
    dispose: () => {
      for (const db of databases.values()) db.close()
      databases.clear()
      loaded.clear()
    },
  }
}
