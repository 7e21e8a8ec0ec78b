import { describe, expect, it } from 'vitest'
import { decryptCredPassword, encryptCredPassword, generateCredKeyB64 } from './credCipher'
import { buildSettingsPayloadText, parseSettingsPayload, planSettingsMerge, type SyncedRecords } from './settingsPayload'

describe('settings payload', () => {
  it('sorts keys so equal rows give equal texts', () => {
    const a = buildSettingsPayloadText({ b: { v: '2', t: 2 }, a: { v: '1', t: 1 } })
    const b = buildSettingsPayloadText({ a: { v: '1', t: 1 }, b: { v: '2', t: 2 } })
    expect(a).toBe(b)
    expect(a).toBe('{"version":1,"values":{"a":{"v":"1","t":1},"b":{"v":"2","t":2}}}')
  })

  it.each([
    ['not json', {}],
    ['{"values": []}', {}],
    ['{"values": {"a": {"v": 1, "t": 2}, "b": {"v": "x", "t": "3"}, "c": {"v": "ok", "t": 4}}}', { c: { v: 'ok', t: 4 } }],
  ])('reads only well-formed records from %s', (text, records) => {
    expect(parseSettingsPayload(text)).toEqual(records)
  })
})

describe('planSettingsMerge', () => {
  const keys = ['k']
  it.each<[string, SyncedRecords, SyncedRecords, string[], boolean]>([
    ['same time, remote value sorts later', { k: { v: 'A', t: 100 } }, { k: { v: 'B', t: 100 } }, ['B'], false],
    ['local newer', { k: { v: 'B', t: 200 } }, { k: { v: 'A', t: 100 } }, [], true],
    ['identical', { k: { v: 'A', t: 1 } }, { k: { v: 'A', t: 1 } }, [], false],
    ['only remote', {}, { k: { v: 'A', t: 1 } }, ['A'], false],
    ['only local', { k: { v: 'A', t: 1 } }, {}, [], true],
    ['key outside the list ignored', {}, { other: { v: 'A', t: 1 } }, [], false],
  ])('%s', (_name, local, remote, written, localNewer) => {
    const plan = planSettingsMerge(local, remote, keys)
    expect(plan.writes.map(([, record]) => record.v)).toEqual(written)
    expect(plan.localNewer).toBe(localNewer)
  })
})

describe('credential cipher', () => {
  it('round-trips and gives null for a wrong key or damaged text', async () => {
    const key = generateCredKeyB64()
    const sealed = await encryptCredPassword(key, '비밀 password')
    expect(await decryptCredPassword(key, sealed)).toBe('비밀 password')
    expect(await decryptCredPassword(generateCredKeyB64(), sealed)).toBeNull()
    expect(await decryptCredPassword(key, 'AAAA')).toBeNull()
    expect(await decryptCredPassword(key, '%%%')).toBeNull()
  })

  it('refuses a key that is not 32 bytes', async () => {
    await expect(encryptCredPassword(btoa('short'), 'x')).rejects.toThrow('invalid key length')
  })
})
