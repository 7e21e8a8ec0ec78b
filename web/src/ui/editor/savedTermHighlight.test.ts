import { describe, expect, it } from 'vitest'
import { buildRanges, termCandidates } from './savedTermHighlight'

describe('termCandidates', () => {
  it.each([
    ['  project plan  ', ['project plan', 'project', 'plan']],
    ['a big deal', ['a big deal', 'deal', 'big']],
    ['ab cd ef', ['ab cd ef', 'ab', 'cd', 'ef']],
    ['single', ['single']],
    ['   ', []],
  ])('%j', (keyword, candidates) => expect(termCandidates(keyword)).toEqual(candidates))
})

describe('buildRanges', () => {
  // "text[from,to]#id" for each highlight.
  const show = (text: string, terms: { keyword: string; id: number }[]) =>
    buildRanges(text, terms).map(({ from, to, id }) => `${text.slice(from, to)}#${id}`)

  it.each([
    ['one highlight per term, case-insensitive', 'Milk and milk', [{ keyword: 'MILK', id: 1 }], ['Milk#1']],
    ['a later term skips taken text', 'milk milk', [{ keyword: 'milk', id: 1 }, { keyword: 'milk', id: 2 }], ['milk#1', 'milk#2']],
    [
      'the first term takes the only word both want',
      'we need milk',
      [{ keyword: 'oat milk', id: 1 }, { keyword: 'milk', id: 2 }],
      ['milk#1'],
    ],
    ['the whole phrase before its words', 'oat milk, milk', [{ keyword: 'oat milk', id: 1 }], ['oat milk#1']],
    ['positions survive letters whose lower case is longer', 'İstanbul trip', [{ keyword: 'trip', id: 3 }], ['trip#3']],
    ['an empty keyword finds nothing', 'text', [{ keyword: '', id: 1 }], []],
  ])('%s', (_, text, terms, shown) => expect(show(text, terms)).toEqual(shown))

  it('sorts the highlights by position', () => {
    const ranges = buildRanges('alpha beta', [{ keyword: 'beta', id: 1 }, { keyword: 'alpha', id: 2 }])
    expect(ranges.map((range) => range.id)).toEqual([2, 1])
  })
})
