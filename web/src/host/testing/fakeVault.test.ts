import fs from 'node:fs'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { resolveVaultRel } from './fakeVault'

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

