import { describe, expect, it } from 'vitest'
import { bestGramRank, bigrams, buildSearchTerms, countOccurrences, pickSnippetTerm, queryBigrams, scoreSearchMatch, substringsOf } from './searchTerms'

describe('buildSearchTerms', () => {
  it.each([
    ['회의록정리', { primary: ['회의록정리'], grams: ['회의록정', '의록정리', '회의록', '의록정', '록정리', '회의', '의록', '록정', '정리'], seeds: ['회의', '의록', '록정', '정리'] }],
    ['  a  ', { primary: ['a'], grams: [], seeds: [] }],
    ['', { primary: [], grams: [], seeds: [] }],
    ['deploy notes', { primary: ['deploy notes', 'deploy', 'notes'], grams: [], seeds: [] }],
    // A three-syllable word gives its two pairs as grams and as seeds.
    ['회의록', { primary: ['회의록'], grams: ['회의', '의록'], seeds: ['회의', '의록'] }],
    // Words already searched whole are no grams; runs of blanks collapse.
    ['배포   메모 배포메', { primary: ['배포 메모 배포메', '배포메', '배포', '메모'], grams: ['포메'], seeds: ['포메'] }],
  ])('terms of %j', (query, terms) => expect(buildSearchTerms(query)).toEqual(terms))

  it('takes sub-words from the first 16 characters of a long word only, and stops at the gram limit', () => {
    const word = '가나다라마바사아자차카타파하거너더러'
    const terms = buildSearchTerms(word, 1000)
    expect(terms.grams.every((gram) => word.slice(0, 16).includes(gram))).toBe(true)
    expect(terms.grams.some((gram) => gram.includes('러'))).toBe(false)
    expect(buildSearchTerms(word).grams).toHaveLength(32)
    expect(buildSearchTerms(word).seeds).toHaveLength(12)
  })
})

describe('small term helpers', () => {
  it('lists bigrams, query bigrams and sub-words in their documented order', () => {
    expect([...bigrams('abab')]).toEqual(['ab', 'ba'])
    expect([...bigrams('a')]).toEqual(['a'])
    expect([...bigrams('')]).toEqual([])
    expect(queryBigrams(' 서버 점검 ')).toEqual(['서버', '점검'])
    expect(queryBigrams('a')).toEqual([])
    expect(substringsOf('abcd')).toEqual(['abc', 'bcd', 'ab', 'bc', 'cd'])
  })

  it.each([
    ['aaaa', 'aa', 8, 2],
    ['aaaa', 'aa', 1, 1],
    ['abc', '', 8, 0],
    ['메모 메모 메모', '메모', 8, 3],
  ])('counts %j in %j (max %i) as %i', (text, term, max, count) => expect(countOccurrences(text, term, max)).toBe(count))
})

describe('scoreSearchMatch', () => {
  const score = (query: string, title: string, content: string, projectName = '') =>
    Number(scoreSearchMatch(buildSearchTerms(query), { title, content, projectName }).toFixed(4))

  it.each([
    ['everything hits', '배포', '배포 계획', '배포 '.repeat(8), '배포 폴더', 1],
    ['nothing hits', '배포', '점심', '메뉴', '개인', 0],
    // Title 0, coverage 1, one occurrence of 8, no folder.
    ['one hit in the content', '배포', '점심', '오늘 배포', '', 0.3 + 0.2 / 8],
    // Only grams: 회의록, 회의 and 의록 in the title (0.4) cover 7 of the 12 gram characters, three gram
    // hits, a gram in the folder name (0.5).
    ['sub-words only', '회의록을', '회의록 모음', '', '회의 폴더', 0.35 * 0.4 + 0.3 * (7 / 12) + 0.2 * (3 / 8) + 0.15 * 0.5],
    // Case does not count.
    ['case', 'DEPLOY', 'deploy', '', '', 0.35 + 0.3 + 0.2 / 8],
  ])('%s', (_name, query, title, content, folder, expected) => expect(score(query, title, content, folder)).toBeCloseTo(expected, 4))
})

describe('bestGramRank and pickSnippetTerm', () => {
  const terms = buildSearchTerms('회의록정리')
  it.each([
    ['회의록정리 끝', -1],
    ['주간 회의록', 2],
    ['정리 정돈', 8],
    ['상관없음', 9],
  ])('rank of %j is %i', (content, rank) => expect(bestGramRank(terms, { title: '', content })).toBe(rank))

  it('centres on the first primary term, else the first gram, else nothing', () => {
    expect(pickSnippetTerm(buildSearchTerms('배포 메모'), '메모만 있음')).toBe('메모')
    expect(pickSnippetTerm(terms, '주간 회의록')).toBe('회의록')
    expect(pickSnippetTerm(terms, '무관')).toBe('')
  })
})
