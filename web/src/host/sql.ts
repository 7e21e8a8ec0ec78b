/// Typed wrapper of the shell's SQL plugin. Queries take positional "?" parameters; values travel as
/// JSON, a batch's as packed bytes (booleans arrive in SQLite as 1 and 0); they never become part of
/// the SQL text.

import { invoke, type InvokeArgs } from './invoke'
import { packRuns } from './packedRuns'

/// A value bound to a "?" parameter. Arrays and objects are stored as their JSON text.
export type SqlValue = null | boolean | number | string | readonly unknown[] | Record<string, unknown>

/// What `execute` answers: the rows its statements changed and the rowid of the last insert.
export interface QueryResult {
  rowsAffected: number
  lastInsertId: number
}

let writesSent = 0
let writesSettled = 0

/// Where this page's database writes stand: `sent` counts every write sent so far, and `quiet` says
/// none is still on its way. Two marks with the same `sent` mean no write was sent in between.
export function sqlWriteMark(): { sent: number; quiet: boolean } {
  return { sent: writesSent, quiet: writesSent === writesSettled }
}

/// Statements with their values, packed for the SQL plugin by `Database.packBatch`.
export interface StatementBatch {
  script: string
  payload: InvokeArgs
}

/// The names a statement batch may carry: its own, and that of the batch it must follow.
export interface BatchOrder {
  batch?: string
  after?: string
}

/// Hears a statement's text once its answer or failure has arrived.
export type StatementListener = (query: string) => void

/// One database of the configuration folder, named like "sqlite:lumora-note.db".
export class Database {
  private readonly listeners = new Set<StatementListener>()

  private constructor(readonly url: string) {}

  /// Sends the database's open (the shell has already migrated the application's own) and gives the
  /// handle at once, so that statements can go out beside the open instead of a round trip later.
  /// `opened` rejects with the shell's error text when the URL names no plain file of the
  /// configuration folder.
  static open(url: string): { db: Database; opened: Promise<void> } {
    return { db: new Database(url), opened: invoke<string>('plugin:sql|load', { db: url }).then(() => undefined) }
  }

  /// Runs a statement that changes data. A failing statement rejects with SQLite's error text and
  /// leaves nothing of itself applied.
  execute(query: string, values: readonly SqlValue[] = []): Promise<QueryResult> {
    writesSent++
    return this.sent(query, invoke<QueryResult>('plugin:sql|execute', { db: this.url, query, values })).finally(() => writesSettled++)
  }

  /// Runs a statement that sets how the connection works (a PRAGMA) and changes no data, so unlike
  /// `execute` it counts as no write: reads may go out beside it.
  configure(statement: string): Promise<void> {
    return this.sent(statement, invoke<QueryResult>('plugin:sql|execute', { db: this.url, query: statement, values: [] })).then(() => undefined)
  }

  /// Packs the statements of `script` to run in the order `runs` names them by index (0 for the
  /// first), each run binding its own entry of `values`; a statement repeated many times travels and
  /// is parsed once. Nothing is sent until `executeBatch`. A batch may name itself and the batch it
  /// was planned on: the shell then runs it only right behind that one's landing and otherwise
  /// refuses it, so it may be sent while that one still runs.
  packBatch(script: string, runs: readonly number[], values: readonly (readonly SqlValue[])[], order: BatchOrder = {}): StatementBatch {
    const header = { db: this.url, query: script, runs, ...order }
    return { script, payload: packRuns(header, values) ?? { ...header, values: values.flat() } }
  }

  /// Runs a batch of `packBatch`: all runs land in one transaction or, failing, none does, with
  /// SQLite's error text.
  executeBatch({ script, payload }: StatementBatch): Promise<QueryResult> {
    writesSent++
    return this.sent(script, invoke<QueryResult>('plugin:sql|execute', payload)).finally(() => writesSettled++)
  }

  /// Runs a query and gives its rows as objects keyed by column name, with SQLite's own types
  /// (integers, reals, text, null; blobs as arrays of bytes).
  select<T = Record<string, unknown>>(query: string, values: readonly SqlValue[] = []): Promise<T[]> {
    return this.sent(query, invoke<T[]>('plugin:sql|select', { db: this.url, query, values }))
  }

  /// Calls `listener` with the text of every statement of this handle once it has been answered, so
  /// that a cache of the page can drop what a write changed. Gives the function that removes it.
  onStatement(listener: StatementListener): () => void {
    this.listeners.add(listener)
    return () => this.listeners.delete(listener)
  }

  private sent<T>(query: string, answer: Promise<T>): Promise<T> {
    if (this.listeners.size === 0) return answer
    return answer.finally(() => {
      for (const listener of this.listeners) listener(query)
    })
  }

  /// Closes the shell's connection; resolves to whether it was open. A later `load` opens it again.
  close(): Promise<boolean> {
    return invoke<boolean>('plugin:sql|close', { db: this.url })
  }
}
