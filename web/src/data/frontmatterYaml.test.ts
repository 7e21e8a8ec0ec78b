import { parse, stringify } from 'yaml'
import { describe, expect, it } from 'vitest'
import { reliabilityRuns, seededRandom } from '../host/testing/reliabilityRuns'
import { frontmatterYaml } from './frontmatterYaml'

const UID = 'a1b2c3d4e5f60718'

// Texts the library quotes, escapes, folds or writes as blocks, and plain ones that look close to them.
const TEXTS = [
  '', 'Card 5', 'say "hi"', "it's", 'a: b', 'a:b', 'ends:', ':start', 'http://x.y/z', 'line\nnext', 'trailing\n', '\nleading',
  ' lead', 'trail ', 'two  spaces', 'a\tb', '2024', '007', '0000000000000001', '1234567890123456', '1e34567890123456',
  '0x1f', '0o17', '1.5', '.5', '.inf', '-.inf', '.nan', '+1', '-3', '1_000', 'true', 'True', 'FALSE', 'yes', 'no', 'on',
  'null', 'Null', '~', '회의록 정리', '1. 회의록', '😀 plan', 'plan 😀', '\ud800 lone', '#tag', 'a #b', 'a#b', '- item',
  '-item', '-', '?', '? q', '?q', '---', '--- x', 'a --- b', '...', '... x', '%YAML', '@user', '`code`', '[x]', 'x]',
  '{a}', 'a, b', '*star', '&anchor', '!tag', '|pipe', '>fold', 'C:\\path', 'a\\nb', '\u0085', 'x\u2028y', '\ufeffbom',
  '\u00a0nbsp', '\u3000wide', '2025-01-31', '2025-01-31T09:05:07.123+09:00', '- [ ] step <!--created:2025-01-31-->',
  'word '.repeat(12).trim(), 'word '.repeat(16).trim(), 'x'.repeat(60), 'x'.repeat(61), 'x'.repeat(100), '가나 '.repeat(30).trim(),
]

const NUMBERS = [0, -0, 5, -3, 12.5, 0.1, 1e21, 1e-7, 123456789012345680000, 2 ** 53]

function card(extra: Record<string, unknown>): Record<string, unknown> {
  return { id: UID, kind: 'todo', title: 'Plan', completed: false, hidden: false, favorite: true, ...extra }
}

describe('front-matter YAML', () => {
  it.each(TEXTS.map((text) => [text]))('writes %j as the library does, as a value, a list element and a nested member', (text) => {
    for (const mapping of [
      card({ title: text }),
      card({ summary: text, created: '2025-01-31T09:05:07.123+09:00' }),
      card({ deps: [UID, text], xlinks: [text] }),
      { id: text, title: 'x', status: 'active' },
      card({ layout: { x: 1, note: text } }),
    ]) {
      expect(frontmatterYaml(mapping)).toBe(stringify(mapping))
    }
  })

  it.each(NUMBERS.map((number) => [number]))('writes the number %d as the library does', (number) => {
    const mapping = card({ layout: { sort: number, x: number, w: 260 }, card_w: number })
    expect(frontmatterYaml(mapping)).toBe(stringify(mapping))
  })

  it('writes generated cards as the library does', () => {
    const pieces = [...TEXTS.filter((text) => text.length < 12), ' ', ': ', ' #', '\n', '"', 'a', '회의', '7']
    const { seed, runs, describe: run } = reliabilityRuns(500, 2000)
    const random = seededRandom(seed)
    const soup = (most: number) => Array.from({ length: random.int(most) }, () => random.pick(pieces)).join('')
    for (let i = 0; i < runs; i++) {
      const mapping = card({
        title: soup(6),
        ...(random.next() < 0.5 ? { summary: soup(4) } : {}),
        ...(random.next() < 0.5 ? { deps: Array.from({ length: 1 + random.int(3) }, () => (random.next() < 0.9 ? UID : soup(2))) } : {}),
        updated: '2026-03-01T10:00:00.000+09:00',
        layout: { x: random.int(3000) - 500 + random.next(), y: random.int(2000), w: 260 },
      })
      const written = frontmatterYaml(mapping)
      expect(parse(written), `${run()}: ${JSON.stringify(mapping)}`).toEqual(mapping)
      if (!Object.values(mapping).some((value) => typeof value === 'string' && /^\s*\n\s*$/.test(value))) {
        expect(written, `${run()}: ${JSON.stringify(mapping)}`).toBe(stringify(mapping))
      }
    }
  })

  // The library writes these as blocks that read back without their spaces.
  it.each([' \n', '\n ', '\n \n', ' \t\n\n', '\n', '\n\n'])('writes the blank text %j double-quoted, so it reads back', (text) => {
    const written = frontmatterYaml(card({ title: text, summary: 'a\nb' }))
    expect(written).toContain(`title: "`)
    expect(parse(written)).toEqual(card({ title: text, summary: 'a\nb' }))
  })

  it('still reads the blocks the library wrote for blank texts', () => {
    expect(parse('title: |+\n\n')).toEqual({ title: '\n' })
  })
})
