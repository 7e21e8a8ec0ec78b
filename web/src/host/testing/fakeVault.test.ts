import fs from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { createFakeVault, resolveVaultRel } from './fakeVault'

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
