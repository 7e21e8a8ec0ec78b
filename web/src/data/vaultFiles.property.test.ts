import { describe, expect, it, vi } from 'vitest'
import { corpusInputs } from '../host/testing/propertyCorpus'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../host/testing/reliabilityRuns'
import { parseFolderFile, parseItemFile, serializeItemFile, VaultFormatError, type ItemFrontmatter } from './vaultFiles'

const TOKENS = ['---', '\n', '\r\n', ': ', 'id', 'title', 'kind', 'memo', 'layout', '{x: 1}', '[', ']', '{', '}', '- ', '&a', '*a',
  '!!timestamp', '!!binary', '2026-03-01', '"', "'", '#', '|', '>', '  ', '\t', '0000000000000001', 'null', '~', '.inf', '가나다', '\u0000', '\ufeff', '%YAML 1.2']
const TEXT_PIECES = ['회의', 'a', ' ', ':', ': ', '#', '---', '\n', '\n---\n', '"', "'", '\\', '- [ ] ', '{}', '[]', '&', '*', '!', '%', '@', '`', '\t', '😀', 'null', 'true', '0x10', '1e3']

function soup(random: SeededRandom, pieces: readonly string[], most: number): string {
  return Array.from({ length: random.int(most) }, () => random.pick(pieces)).join('')
}

/// A valid card file changed in a few random places.
function mutated(random: SeededRandom, base: string): string {
  let text = base
  for (let i = 1 + random.int(4); i > 0; i--) {
    const at = random.int(text.length + 1)
    const cut = random.int(4)
    text = text.slice(0, at) + (random.next() < 0.7 ? random.pick(TOKENS) : '') + text.slice(at + cut)
  }
  return text
}

const BASE = corpusInputs('front-matter').find((input) => input.name === 'card-plain')!.text

function uid(random: SeededRandom): string {
  return Array.from({ length: 16 }, () => '0123456789abcdef'[random.int(16)]).join('')
}

describe('front-matter reader', () => {
  it('reads every saved and generated file, or refuses it with a format error', () => {
    const { seed, runs, describe: run } = reliabilityRuns(300, 1000)
    const random = seededRandom(seed)
    const inputs = [...corpusInputs('front-matter').map((input) => input.text),
      ...Array.from({ length: runs }, () => (random.next() < 0.5 ? mutated(random, BASE) : `---\n${soup(random, TOKENS, 30)}\n---\n`))]
    const faults: string[] = []
    // The YAML reader warns about the unknown tags the inputs are full of.
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    for (const input of inputs) {
      for (const parse of [parseItemFile, parseFolderFile]) {
        try {
          parse(input)
        } catch (error) {
          if (!(error instanceof VaultFormatError)) faults.push(`${JSON.stringify(input).slice(0, 80)}: ${String(error)}`)
        }
      }
    }
    warn.mockRestore()
    printFigure('front_matter_reader_faults', faults.length, 'inputs')
    expect(faults, run()).toEqual([])
  })

  it('reads back every card file it writes', () => {
    const { seed, runs, describe: run } = reliabilityRuns(200, 500)
    const random = seededRandom(seed)
    for (let i = 0; i < runs; i++) {
      const completed = random.next() < 0.5
      const front: ItemFrontmatter = {
        id: uid(random),
        kind: random.pick(['memo', 'todo'] as const),
        title: soup(random, TEXT_PIECES, 8),
        completed,
        completed_at: completed ? '2026-03-01T10:00:00+09:00' : null,
        hidden: random.next() < 0.3,
        favorite: random.next() < 0.3,
        summary: random.next() < 0.5 ? soup(random, TEXT_PIECES, 6) : null,
        deps: Array.from({ length: random.int(3) }, () => uid(random)),
        layout: { x: random.int(3000) - 500 + random.next(), y: random.int(2000), w: 260 },
      }
      const body = soup(random, TEXT_PIECES, 12)
      const read = parseItemFile(serializeItemFile(front, body))
      const { id, kind, title, hidden, favorite, summary, layout } = read.front
      expect({ id, kind, title, completed: read.front.completed, hidden, favorite, summary, layout, deps: read.front.deps ?? [], body: read.body }, run())
        .toEqual({ id: front.id, kind: front.kind, title: front.title, completed, hidden: front.hidden, favorite: front.favorite,
          summary: front.summary, layout: front.layout, deps: front.deps, body })
    }
  })
})
