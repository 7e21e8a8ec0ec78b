import { describe, expect, it } from 'vitest'
import { packRuns } from './packedRuns'
import type { SqlValue } from './sql'
import { createFakeSql } from './testing/fakeSql'

const DB = 'sqlite:lumora-note.db'
const INSERT = 'INSERT INTO stored (n, value) VALUES (?, ?);'

describe('packed statement batches', () => {
  it('bind every value as its JSON form does', async () => {
    const values: SqlValue[] = [null, true, false, 42, -0, -7, 2 ** 31 - 1, -(2 ** 31), 2 ** 31, -(2 ** 31) - 1, 3.5, 2 ** 53 + 2, -(2 ** 63), 2 ** 63, 1e21, Number.NaN, Infinity, '', '한글 "q"\n\\',
      'é ✓ 🙂', 'x'.repeat(200) + '\u07ff\u0800\uffff\u{10ffff}',
      '\ufeff byte-order mark', '🙂', '']
    const sql = createFakeSql()
    sql.database().exec('CREATE TABLE stored (n INTEGER, value); CREATE TABLE expected (n INTEGER, value)')
    const pairs = values.map((value, n) => [n, value])
    const runs = values.map(() => 0)
    const packed = packRuns({ db: DB, query: INSERT, runs }, pairs)
    expect(packed).not.toBeNull()
    // The bridge sends a view's own bytes.
    await sql.invoke('plugin:sql|execute', packed!.slice().buffer as unknown as Record<string, unknown>)
    await sql.invoke('plugin:sql|execute', { db: DB, query: INSERT.replace('stored', 'expected'), runs, values: JSON.parse(JSON.stringify(pairs.flat())) })
    const read = (table: string) => sql.database().prepare(`SELECT n, value, typeof(value) AS type FROM ${table} ORDER BY n`).all()
    expect(read('stored')).toEqual(read('expected'))
    expect(read('stored')).toHaveLength(values.length)
    sql.dispose()
  })

  it.each([
    ['an array', [[1, 2]]],
    ['an object', [{ a: 1 }]],
    ['text with a lone high surrogate', ['a\ud800b']],
    ['text ending in a high surrogate', ['a\ud800']],
    ['text with a lone low surrogate', ['a\udc00b']],
    ['halves of a pair in two texts', ['a\ud83d', '\ude42b']],
  ])('leave a batch with %s to JSON', (_, run) => {
    expect(packRuns({ db: DB, query: 'SELECT ?', runs: run.map(() => 0) }, [run as SqlValue[]])).toBeNull()
  })
})
