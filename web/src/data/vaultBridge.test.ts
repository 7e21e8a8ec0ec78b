import { describe, expect, it } from 'vitest'
import { useTestKit } from './testing/testKit'
import { isSelfWriteEcho, markSelfWrite, RECEIVED_DELETION_TTL_MS, takeReceivedDeletion, vaultDeleteReceived, vaultDeleteUnmarked, vaultReadBytes, vaultReadEntries,
  vaultRoot, vaultWrite, vaultWriteUnmarked } from './vaultBridge'
import { sha256Hex } from './vaultNames'

const kit = useTestKit()

describe('self-write marks', () => {
  it('cover the path and everything below a marked folder, for 3 s', () => {
    markSelfWrite('notes/a.0000000000000002', 1000)
    expect(isSelfWriteEcho('notes/a.0000000000000002/x.md', 2000)).toBe(true)
    expect(isSelfWriteEcho('notes/a.0000000000000002x/x.md', 2000)).toBe(false)
    expect(isSelfWriteEcho('notes/a.0000000000000002', 4000)).toBe(true)
    expect(isSelfWriteEcho('notes/a.0000000000000002', 4001)).toBe(false)
  })

  it('refresh on a second mark', () => {
    markSelfWrite('n.md', 0)
    markSelfWrite('n.md', 2500)
    expect(isSelfWriteEcho('n.md', 5000)).toBe(true)
  })
})

describe('changes the vault watch must see', () => {
  // Each writes where the page marked its own write (a folder above, or the path itself) just before.
  it.each([
    { change: 'a received file', mark: 'notes/a.0000000000000002/x.md', act: () => vaultWriteUnmarked('notes/a.0000000000000002/x.md', 'remote') },
    { change: 'a received file below a marked folder', mark: 'notes/a.0000000000000002', act: () => vaultWriteUnmarked('notes/a.0000000000000002/x.md', 'remote') },
    { change: 'a received deletion', mark: 'notes/a.0000000000000002/x.md', act: () => vaultDeleteReceived('notes/a.0000000000000002/x.md') },
  ])('are not taken for echoes of earlier marks: $change', async ({ mark, act }) => {
    markSelfWrite(mark, Date.now() - 1)
    await act()
    expect(isSelfWriteEcho('notes/a.0000000000000002/x.md')).toBe(false)
    // The page's own write after it is its echo again.
    markSelfWrite('notes/a.0000000000000002/x.md', Date.now() + 1)
    expect(isSelfWriteEcho('notes/a.0000000000000002/x.md', Date.now() + 1)).toBe(true)
  })

  it('remember a received deletion once, for ten minutes', async () => {
    await vaultDeleteReceived('notes/gone.md')
    await vaultDeleteUnmarked('notes/own.md')
    expect([takeReceivedDeletion('notes/own.md'), takeReceivedDeletion('notes/gone.md'), takeReceivedDeletion('notes/gone.md')]).toEqual([false, true, false])
    await vaultDeleteReceived('notes/old.md')
    expect(takeReceivedDeletion('notes/old.md', Date.now() + RECEIVED_DELETION_TTL_MS + 1)).toBe(false)
  })
})

describe('vault wrappers', () => {
  it('write marks the path before the shell answers and reads back', async () => {
    const entry = await vaultWrite('notes/a.md', '가나다')
    expect(entry).toMatchObject({ rel: 'notes/a.md', size: 9 })
    expect(isSelfWriteEcho('notes/a.md')).toBe(true)
    expect(kit.vault.readText('notes/a.md')).toBe('가나다')
    expect(kit.bridge.calls.some((call) => call.cmd === 'plugin:event|emit')).toBe(false)
  })

  it('read entries of nothing asks nothing; bytes of a missing file are null; a bad path fails', async () => {
    const before = kit.bridge.calls.length
    expect(await vaultReadEntries([])).toEqual([])
    expect(kit.bridge.calls.length).toBe(before)
    expect(await vaultReadBytes('notes/none.png')).toBeNull()
    await expect(vaultReadBytes('../x')).rejects.toBe('잘못된 vault 경로입니다: ../x')
  })

  it('read entries come back under the paths asked for, in order, with the hash the page gives the text', async () => {
    await vaultWrite('notes/a.md', '가나다 🙂')
    await vaultWrite('notes/b.md', '')
    const entries = await vaultReadEntries(['notes/b.md', 'notes/missing.md', 'notes/a.md'])
    expect(entries.map((entry) => entry && [entry.rel, entry.text, entry.hash === sha256Hex(entry.text)])).toEqual([
      ['notes/b.md', '', true],
      null,
      ['notes/a.md', '가나다 🙂', true],
    ])
  })

  it('read entries keep a leading byte-order mark and end each text where its file ends', async () => {
    const texts = ['\ufeff---\nid: a\n---', '🙂🙂 할 일', '', 'plain']
    for (const [at, text] of texts.entries()) await vaultWrite(`notes/${at}.md`, text)
    const entries = await vaultReadEntries(texts.map((_, at) => `notes/${at}.md`))
    expect(entries.map((entry) => entry?.text)).toEqual(texts)
  })

  it('caches the root', async () => {
    expect(await vaultRoot()).toBe(kit.vault.root)
    await vaultRoot()
    expect(kit.bridge.calls.filter((call) => call.cmd === 'vault_root')).toHaveLength(1)
  })
})
