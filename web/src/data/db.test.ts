import { describe, expect, it } from 'vitest'
import { getDb } from './db'
import { useTestKit } from './testing/testKit'

const kit = useTestKit()

it('the shared handle switches foreign keys on, so that deleting a folder takes its cards along', async () => {
  const raw = kit.sql.database()
  expect(raw.pragma('foreign_keys', { simple: true })).toBe(0)
  const db = await getDb()
  expect(await getDb()).toBe(db)
  expect(raw.pragma('foreign_keys', { simple: true })).toBe(1)
  await db.execute("INSERT INTO projects (uid, name) VALUES ('00000000000000aa', 'Work')")
  await db.execute("INSERT INTO project_items (uid, project_id, title) VALUES ('00000000000000bb', 1, 'card')")
  await db.execute('DELETE FROM projects WHERE id = 1')
  expect(await db.select('SELECT id FROM project_items')).toEqual([])
})

describe('shared handle failures', () => {
  it.each([
    ['the open, though the settings sent beside it failed too', 'open failed', 'open failed'],
    ['a setting, once the open succeeded', null, 'setting failed'],
  ])('fails with the failure of %s, and keeps it', async (_, openFailure, expected) => {
    const sql = kit.sql.invoke.bind(kit.sql)
    kit.bridge.handle('plugin:sql|load', (payload) => {
      if (openFailure) throw openFailure
      return sql('plugin:sql|load', payload as Record<string, unknown>)
    })
    kit.bridge.handle('plugin:sql|execute', () => {
      throw 'setting failed'
    })
    await expect(getDb()).rejects.toBe(expected)
    await expect(getDb()).rejects.toBe(expected)
    expect(kit.bridge.calls.filter((call) => call.cmd === 'plugin:sql|load')).toHaveLength(1)
  })
})
