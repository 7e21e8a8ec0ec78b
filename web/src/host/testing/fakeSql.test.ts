import { afterEach, describe, expect, it } from 'vitest'
import { createFakeSql, type FakeSql } from './fakeSql'

const DB = 'sqlite:lumora-note.db'

describe('fake SQL plugin', () => {
  let sql: FakeSql
  afterEach(() => sql.dispose())

  function execute(query: string, values: unknown[] = []) {
    return sql.invoke('plugin:sql|execute', { db: DB, query, values })
  }
  function select(query: string, values: unknown[] = []) {
    return sql.invoke('plugin:sql|select', { db: DB, query, values })
  }

  it('builds the application schema from the migration files', async () => {
    sql = createFakeSql()
    const tables = (await select(
      "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
    )) as { n: number }[]
    expect(tables).toEqual([{ n: 19 }])
  })

  it.each([
    [true, 1, 'integer'],
    [false, 0, 'integer'],
    [42, 42, 'integer'],
    [3.5, 3.5, 'real'],
    [null, null, 'null'],
    [[1, 'a'], '[1,"a"]', 'text'],
  ])('binds %j as the shell does', async (value, stored, type) => {
    sql = createFakeSql()
    expect(await select('SELECT ? AS value, typeof(?) AS type', [value, value])).toEqual([{ value: stored, type }])
  })

  it('answers lastInsertId, and cascades only once the caller switched foreign keys on', async () => {
    sql = createFakeSql()
    const folderWithCard = async (uid: string) => {
      const { lastInsertId } = (await execute('INSERT INTO projects (name, uid) VALUES (?, ?)', ['폴더', uid])) as { lastInsertId: number }
      await execute('INSERT INTO project_items (project_id, uid) VALUES (?, ?)', [lastInsertId, `${uid}-card`])
      await execute('DELETE FROM projects WHERE id = ?', [lastInsertId])
      return lastInsertId
    }
    expect(await folderWithCard('p1')).toBe(1)
    expect(await select('SELECT count(*) AS n FROM project_items')).toEqual([{ n: 1 }])
    await execute('PRAGMA foreign_keys = ON')
    await execute('DELETE FROM project_items')
    await folderWithCard('p2')
    expect(await select('SELECT count(*) AS n FROM project_items')).toEqual([{ n: 0 }])
  })

  it('rejects with the error text and keeps rows across close and load', async () => {
    sql = createFakeSql()
    await expect(select('SELECT * FROM nope')).rejects.toBe('no such table: nope')
    await expect(sql.invoke('plugin:sql|load', { db: 'sqlite:../x.db' })).rejects.toBe(
      'database name must be a plain file name: sqlite:../x.db',
    )
    await execute("INSERT INTO app_settings (key) VALUES ('a')")
    expect(await sql.invoke('plugin:sql|close', { db: DB })).toBe(true)
    await expect(select('SELECT 1')).rejects.toBe('database sqlite:lumora-note.db is not loaded')
    expect(await sql.invoke('plugin:sql|load', { db: DB })).toBe(DB)
    expect(await select('SELECT key FROM app_settings')).toEqual([{ key: 'a' }])
  })

  it('runs a script statement by statement in one savepoint, as the shell does', async () => {
    sql = createFakeSql()
    const script = "INSERT INTO app_settings (key, value) VALUES (?, 'a;b'); -- a ; in a comment\nUPDATE app_settings SET value = value || ? WHERE key = ?;"
    expect(await execute(script, ['k', '!', 'k'])).toMatchObject({ rowsAffected: 2 })
    expect(await select('SELECT value FROM app_settings')).toEqual([{ value: 'a;b!' }])
    await expect(execute("INSERT INTO app_settings (key) VALUES (?); INSERT INTO app_settings (key) VALUES (?)", ['new', 'k']))
      .rejects.toBe('UNIQUE constraint failed: app_settings.key')
    expect(await select('SELECT key FROM app_settings')).toEqual([{ key: 'k' }])
    await expect(execute('SELECT ?; SELECT ?', [1])).rejects.toBe('the query has 2 parameters but 1 values were given')
  })

  it('runs the statements of a script in the order of its runs, whole or not at all, as the shell does', async () => {
    sql = createFakeSql()
    const query = 'INSERT INTO app_settings (key, value) VALUES (?, ?); UPDATE app_settings SET value = value || ? WHERE key = ?;'
    const run = (runs: unknown, values: unknown[]) => sql.invoke('plugin:sql|execute', { db: DB, query, runs, values })
    expect(await run([0, 1, 0, 1], ['a', 'x', '!', 'a', 'b', 'y', '?', 'b'])).toMatchObject({ rowsAffected: 4 })
    const settings = 'SELECT key, value FROM app_settings ORDER BY key'
    expect(await select(settings)).toEqual([{ key: 'a', value: 'x!' }, { key: 'b', value: 'y?' }])
    for (const [runs, values, error] of [
      [[0, 0], ['c', 'z', 'a', 'z'], 'UNIQUE constraint failed: app_settings.key'],
      [[0, 2], ['c', 'z'], 'a run names statement 2 but the query has 2'],
      [[0, 1], ['c', 'z', '!'], 'the query has more parameters than the 3 values given'],
      [[0], ['c', 'z', '!'], 'the query has 2 parameters but 3 values were given'],
      [[0, -1], ['c', 'z'], 'invalid args `runs` for command `plugin:sql|execute`: expected an array of statement indexes'],
    ] as const) {
      await expect(run(runs, [...values])).rejects.toBe(error)
      expect(await select(settings)).toHaveLength(2)
    }
  })
})
