import fs from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import BetterSqlite3 from 'better-sqlite3'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { applyAppMigrations } from './fakeSql'
import { createFakeVault, resolveVaultRel, type FakeVault } from './fakeVault'

// The same cases the shell's own path rule is tested with, so the two never drift.
const FIXTURE = JSON.parse(
  fs.readFileSync(fileURLToPath(new URL('../../../../shell/tests/fixtures/vault_paths.json', import.meta.url)), 'utf8'),
) as { cases: { rel: string; accepted: boolean; names?: string }[] }

describe('fake vault path rule', () => {
  it.each(FIXTURE.cases.map((c) => [JSON.stringify(c.rel), c] as const))('%s', (_name, c) => {
    if (c.accepted) expect(resolveVaultRel('/root', c.rel)).toBe(c.names ? `/root/${c.names}` : '/root')
    else expect(() => resolveVaultRel('/root', c.rel)).toThrow(`잘못된 vault 경로입니다: ${c.rel}`)
  })
})

// As the shell's vault_delete: see shell/tests/vault/file_commands_test.cpp.
describe('fake vault_delete', () => {
  let vault: FakeVault
  const at = (rel: string) => path.join(vault.root, rel)
  const put = (rel: string) => {
    fs.mkdirSync(path.dirname(at(rel)), { recursive: true })
    fs.writeFileSync(at(rel), rel)
  }
  const remove = (rel: string) => vault.invoke('vault_delete', { rel }, {})
  beforeEach(async () => {
    vault = createFakeVault()
    await vault.invoke('vault_root', {}, {})
  })
  afterEach(() => vault.dispose())

  it('removes emptied folders up to, not including, the top level', async () => {
    put('notes/a/b/c.md')
    put('notes/a/keep.md')
    put('notes/solo/only.md')
    put('attachments/2026-03/only.png')
    for (const rel of ['notes/a/b/c.md', 'notes/solo/only.md', 'attachments/2026-03/only.png']) expect(await remove(rel)).toBeNull()
    expect(['notes/a/b', 'notes/a/keep.md', 'notes/solo', 'notes', 'attachments/2026-03', 'attachments'].map((rel) => fs.existsSync(at(rel))))
      .toEqual([false, true, false, true, false, true])
  })

  it('answers null for a missing file and removes no folder', async () => {
    fs.mkdirSync(at('notes/empty'), { recursive: true })
    expect(await remove('notes/empty/none.md')).toBeNull()
    expect(fs.existsSync(at('notes/empty'))).toBe(true)
  })

  it('refuses a folder and a path through a link, and deletes a link itself', async () => {
    fs.mkdirSync(at('notes/folder'), { recursive: true })
    await expect(remove('notes/folder')).rejects.toBe('파일 삭제 실패(notes/folder): Is a directory')

    put('notes/real/file.md')
    fs.symlinkSync(at('notes/real'), at('notes/linked'))
    await expect(remove('notes/linked/file.md')).rejects.toBe('파일 삭제 실패(notes/linked/file.md): Too many levels of symbolic links')
    fs.symlinkSync(at('notes/real/file.md'), at('notes/link.md'))
    expect(await remove('notes/link.md')).toBeNull()
    expect([fs.existsSync(at('notes/real/file.md')), fs.existsSync(at('notes/linked'))]).toEqual([true, true])
    expect(fs.lstatSync(at('notes/link.md'), { throwIfNoEntry: false })).toBeUndefined()
  })
})

describe('fake vault scan', () => {
  it('follows links as the shell does, passing over loops and links to nothing', async () => {
    const vault = createFakeVault()
    try {
      const elsewhere = fs.mkdtempSync(path.join(tmpdir(), 'orvane-fake-disk-'))
      fs.writeFileSync(path.join(elsewhere, 'far.md'), 'far')
      await vault.invoke('vault_write', { rel: 'notes/a.md', content: 'a' }, {})
      fs.symlinkSync(elsewhere, path.join(vault.root, 'notes', 'disk'))
      fs.symlinkSync(path.join(vault.root, 'notes'), path.join(vault.root, 'notes', 'loop'))
      fs.symlinkSync(path.join(elsewhere, 'missing.md'), path.join(vault.root, 'notes', 'gone.md'))
      const scanned = (await vault.invoke('vault_scan', {}, {})) as { rel: string }[]
      expect(scanned.map((entry) => entry.rel)).toEqual(['notes/a.md', 'notes/disk/far.md'])
      fs.rmSync(elsewhere, { recursive: true, force: true })
    } finally {
      vault.dispose()
    }
  })
})

// As the shell's vault_write with an index record: see shell/tests/vault/indexed_write_test.cpp.
describe('fake vault_write with an index record', () => {
  let vault: FakeVault
  let db: BetterSqlite3.Database
  const rows = () => db.prepare('SELECT rel_path, uid, entity_type, size, last_hash FROM vault_index ORDER BY rel_path').all()
  const write = (rel: string, content: string, index: Record<string, unknown>) => vault.invoke('vault_write', { rel, content, index }, {})
  beforeEach(async () => {
    db = new BetterSqlite3(':memory:')
    applyAppMigrations(db)
    vault = createFakeVault(() => db)
    await vault.invoke('vault_root', {}, {})
  })
  afterEach(() => {
    vault.dispose()
    db.close()
  })

  it('records the file with its hash and takes a replaced file and its row away', async () => {
    await write('notes/Old/a.md', 'old', { uid: 'a1', entity_type: 'item' })
    await write('notes/New/b.md', 'abc', { uid: 'a1', entity_type: 'item', replaces: 'notes/Old/a.md' })
    expect(vault.readText('notes/Old/a.md')).toBeNull()
    expect(fs.existsSync(path.join(vault.root, 'notes/Old'))).toBe(false)
    expect(rows()).toEqual([{ rel_path: 'notes/New/b.md', uid: 'a1', entity_type: 'item', size: 3,
      last_hash: 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad' }])
  })

  it.each([
    ['the row is refused', () => db.exec("CREATE TRIGGER refuse BEFORE INSERT ON vault_index BEGIN SELECT RAISE(ABORT, 'no rows'); END")],
    ['the rename fails', () => fs.mkdirSync(path.join(vault.root, 'notes/F/a.md/inside'), { recursive: true })],
  ])('lands neither file nor row when %s', async (_name, arrange) => {
    arrange()
    await expect(write('notes/F/a.md', 'abc', { uid: 'a1', entity_type: 'item' })).rejects.toMatch(/^파일 저장 실패: /)
    expect(rows()).toEqual([])
    expect(vault.readText('notes/F/a.md.part')).toBeNull()
    expect(fs.statSync(path.join(vault.root, 'notes/F/a.md'), { throwIfNoEntry: false })?.isFile() ?? false).toBe(false)
  })
})
