/// The generic insert and update of the facade. Column names come only from the fixed lists below;
/// every value travels as a bound parameter.
import type { SqlValue } from '../../host/sql'
import { getDb } from '../db'
import type { Row } from './rowMappers'

/// A table the generic statements may write, with the columns they may name.
export interface WritableTable {
  name: 'projects' | 'project_items'
  /// Every column an insert or update may set.
  columns: ReadonlySet<string>
  /// The columns a caller's input may carry (folder or card input).
  input: readonly string[]
  /// The input columns a patch may set to null.
  nullable: ReadonlySet<string>
  /// The columns declared TEXT; every other listed column holds numbers.
  texts: ReadonlySet<string>
  /// The columns whose default is a constant, with it; every other default only the database knows.
  defaults?: Readonly<Row>
}

export const PROJECT_NULLABLE: ReadonlySet<string> = new Set(['description', 'color', 'parent_id', 'default_card_w', 'default_card_h'])
export const ITEM_NULLABLE: ReadonlySet<string> = new Set(['start_date', 'due_date', 'card_w', 'card_h', 'editor_w', 'editor_h'])

const PROJECT_INPUT = ['name', 'description', 'status', 'color', 'parent_id', 'sort_order', 'collapsed', 'default_card_w',
  'default_card_h'] as const
const ITEM_INPUT = ['kind', 'title', 'content', 'completed', 'hidden', 'favorite', 'summary', 'start_date', 'due_date',
  'show_on_calendar', 'sort_order', 'pos_x', 'pos_y', 'user_pos_x', 'user_pos_y', 'card_w', 'card_h', 'editor_w',
  'editor_h'] as const

export const PROJECTS: WritableTable = {
  name: 'projects',
  columns: new Set([...PROJECT_INPUT, 'uid', 'system', 'created_at', 'updated_at']),
  input: PROJECT_INPUT,
  nullable: PROJECT_NULLABLE,
  texts: new Set(['name', 'description', 'status', 'color', 'uid', 'created_at', 'updated_at']),
}

export const PROJECT_ITEMS: WritableTable = {
  name: 'project_items',
  columns: new Set([...ITEM_INPUT, 'uid', 'project_id', 'completed_at', 'created_at', 'updated_at', 'content_updated_at']),
  input: ITEM_INPUT,
  nullable: ITEM_NULLABLE,
  texts: new Set(['kind', 'title', 'content', 'summary', 'start_date', 'due_date', 'uid', 'completed_at', 'created_at', 'updated_at',
    'content_updated_at']),
  defaults: {
    kind: 'todo', title: '', content: '', completed: 0, hidden: 0, favorite: 0, summary: null, start_date: null, due_date: null,
    show_on_calendar: 0, sort_order: 0, pos_x: null, pos_y: null, user_pos_x: null, user_pos_y: null, card_w: null, card_h: null,
    editor_w: null, editor_h: null, uid: null, completed_at: null, content_updated_at: null,
  },
}

export type ColumnValues = Record<string, SqlValue>

/// A value a column can hold; objects, arrays and functions from outside input are not.
function isScalar(value: unknown): value is string | number | boolean | null {
  return value === null || typeof value === 'string' || typeof value === 'boolean' || (typeof value === 'number' && Number.isFinite(value))
}

/// The input columns of the table that the patch sets: undefined skipped, null kept only for
/// nullable columns. Members that are no input column, and values that are not plain scalars, are
/// ignored.
export function pickUpdates(patch: object | null | undefined, table: WritableTable): ColumnValues {
  const out: ColumnValues = {}
  if (!patch) return out
  for (const column of table.input) {
    if (!Object.hasOwn(patch, column)) continue
    const value: unknown = (patch as Record<string, unknown>)[column]
    if (value === undefined || !isScalar(value)) continue
    if (value === null && !table.nullable.has(column)) continue
    out[column] = value
  }
  return out
}

/// The input columns of a new row: every member that holds a plain scalar other than null. A
/// `created_at` in the input is taken too, so that an imported row keeps its creation time.
export function pickInsertValues(input: object | null | undefined, table: WritableTable): ColumnValues {
  const out: ColumnValues = {}
  if (!input) return out
  for (const column of [...table.input, 'created_at']) {
    if (!Object.hasOwn(input, column)) continue
    const value: unknown = (input as Record<string, unknown>)[column]
    if (value !== null && value !== undefined && isScalar(value)) out[column] = value
  }
  return out
}

/// Booleans become 1 and 0; every other value is written unchanged.
export function toSql(value: SqlValue): SqlValue {
  return typeof value === 'boolean' ? (value ? 1 : 0) : value
}

function checkedColumns(table: WritableTable, values: ColumnValues): string[] {
  const columns = Object.keys(values)
  for (const column of columns) {
    if (!table.columns.has(column)) throw new RangeError(`Column ${column} is not writable in ${table.name}`)
  }
  return columns
}

/// Inserts exactly the given columns; gives the new row's id (0 when the plugin gives none).
export async function insertRow(table: WritableTable, values: ColumnValues): Promise<number> {
  const columns = checkedColumns(table, values)
  const db = await getDb()
  const sql = columns.length
    ? `INSERT INTO ${table.name} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`
    : `INSERT INTO ${table.name} DEFAULT VALUES`
  const result = await db.execute(sql, columns.map((column) => toSql(values[column])))
  return result.lastInsertId ?? 0
}

/// What an insert answers besides the new row's own columns: `columns` may read common tables that
/// `prefix` names. Texts of our own code only, never input.
export interface ReturningExtra {
  prefix: string
  columns: string
}

/// The value as the column stores it, or undefined when the column may store it otherwise (a number
/// in a text column, a text in a number column), so that only the database can tell.
function storedAsGiven(table: WritableTable, column: string, value: SqlValue): SqlValue | undefined {
  if (value === null) return null
  if (table.texts.has(column)) return typeof value === 'string' ? value : undefined
  // The bridge carries -0 as 0.
  if (typeof value === 'number') return value === 0 ? 0 : value
  return typeof value === 'boolean' ? toSql(value) : undefined
}

/// Inserts a row only where the parent row of that id exists in `parent`, in the same statement as
/// the check; answers the new row with the `extra` columns and the `constants`, or null when the
/// parent is missing. The `prefixValues` bind the parameters of `extra.prefix`.
export type ChildRowInsert = (values: ColumnValues, parentId: number, prefixValues?: SqlValue[]) => Promise<Row | null>

/// The insert of rows of `table` below `parent`. Only what the page cannot know travels back (the
/// id, defaults that are no constant, converted values), and nothing but the id when that is all.
/// `constants` are members every new row carries besides its columns, set beforehand; name there
/// too the members `extra` answers, so that every row keeps one layout.
export function childRowInsert(
  table: WritableTable,
  parent: WritableTable,
  extra: ReturningExtra = { prefix: '', columns: '' },
  constants: Row = {},
): ChildRowInsert {
  const defaults = table.defaults ?? {}
  interface Statement {
    sql: string
    returns: boolean
    /// Every member of a row of this shape, with the defaults of the columns not given.
    template: Row
  }
  // One statement for each set of given columns and kinds of values: a run of new rows shares one.
  const statements = new Map<string, Statement>()
  const statementFor = (columns: string[], stored: (SqlValue | undefined)[]): Statement => {
    const template: Row = { id: null }
    const returned: string[] = []
    for (const column of table.columns) {
      const index = columns.indexOf(column)
      const defaulted = index < 0 && Object.hasOwn(defaults, column)
      template[column] = defaulted ? defaults[column] : null
      if (index < 0 ? !defaulted : stored[index] === undefined) returned.push(column)
    }
    Object.assign(template, constants)
    if (extra.columns) returned.push(extra.columns)
    const insert =
      `${extra.prefix} INSERT INTO ${table.name} (${columns.join(', ')}) SELECT ${columns.map(() => '?').join(', ')} ` +
      `WHERE EXISTS (SELECT 1 FROM ${parent.name} WHERE id = ?)`
    const sql = returned.length === 0 ? insert : `${insert} RETURNING ${['id', ...returned].join(', ')}`
    // Rows are copies made by spreading, which keep the fast layout that an object built key by key,
    // or given new members later, loses.
    return { sql, returns: returned.length > 0, template: { ...template } }
  }
  return async (values, parentId, prefixValues = []) => {
    const columns = checkedColumns(table, values)
    const bound: SqlValue[] = [...prefixValues]
    const stored: (SqlValue | undefined)[] = []
    let shape = ''
    for (const column of columns) {
      const value = values[column]
      const given = storedAsGiven(table, column, value)
      stored.push(given)
      shape += `${given === undefined ? '?' : '='}${column} `
      bound.push(toSql(value))
    }
    bound.push(parentId)
    let statement = statements.get(shape)
    if (statement === undefined) {
      statement = statementFor(columns, stored)
      statements.set(shape, statement)
    }
    const row: Row = { ...statement.template }
    columns.forEach((column, index) => {
      if (stored[index] !== undefined) row[column] = stored[index]
    })
    const db = await getDb()
    if (!statement.returns) {
      const { rowsAffected, lastInsertId } = await db.execute(statement.sql, bound)
      row.id = lastInsertId
      return rowsAffected === 0 ? null : row
    }
    const [answer] = await db.select<Row>(statement.sql, bound)
    return answer ? Object.assign(row, answer) : null
  }
}

/// Sets exactly the given columns of the row with that id, in the order given; gives the row as it
/// now stands, or null when there is none.
export async function updateRow(table: WritableTable, id: number, values: ColumnValues): Promise<Row | null> {
  const columns = checkedColumns(table, values)
  if (columns.length === 0) throw new RangeError('updateRow needs at least one column')
  const db = await getDb()
  const [row] = await db.select<Row>(
    `UPDATE ${table.name} SET ${columns.map((column) => `${column} = ?`).join(', ')} WHERE id = ? RETURNING *`,
    [...columns.map((column) => toSql(values[column])), id],
  )
  return row ?? null
}
