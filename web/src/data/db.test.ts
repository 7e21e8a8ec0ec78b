import { describe, expect, it } from 'vitest'
import { getDb } from './db'
import { useTestKit } from './testing/testKit'

const kit = useTestKit()

describe('shared database handle', () => {
  it.each([
    ['the open, though the settings sent beside it failed too', 'open failed', 'setting failed', 'open failed'],
    ['a setting, once the open succeeded', null, 'setting failed', 'setting failed'],
  ])('fails with the failure of %s', async (_, openFailure, settingFailure, expected) => {
    const sql = kit.sql.invoke.bind(kit.sql)
    kit.bridge.handle('plugin:sql|load', (payload) => {
      if (openFailure) throw openFailure
      return sql('plugin:sql|load', payload as Record<string, unknown>)
    })
    kit.bridge.handle('plugin:sql|execute', () => {
      throw settingFailure
    })
    await expect(getDb()).rejects.toBe(expected)
    // The failed open is kept: a second call does not open again.
    await expect(getDb()).rejects.toBe(expected)
    expect(kit.bridge.calls.filter((call) => call.cmd === 'plugin:sql|load')).toHaveLength(1)
  })
})
