import { describe, expect, it } from 'vitest'
import { isSimilar, normKeyword, pickSearchCandidates, type KeywordCandidate } from './candidatePicking'
import { quotedKeywords } from './cardKeywords'
import { sliceCursorWindow } from './cursorWindow'

const word = (keyword: string, query = keyword): KeywordCandidate => ({ kind: 'word', keyword, query, confidence: 0.9 })
const forced = (keyword: string): KeywordCandidate => ({ kind: 'word', keyword, query: keyword, confidence: 1, forced: true })
const picked = (candidates: KeywordCandidate[], shown: string[] = []) =>
  pickSearchCandidates(candidates, shown).map((candidate) => `${candidate.forced ? '!' : ''}${candidate.keyword}`)

describe('pickSearchCandidates', () => {
  it.each([
    ['a longer keyword replaces the shorter one before it', [word('환율'), word('환율 전망')], [], ['환율 전망']],
    ['a shorter keyword after the longer one is skipped', [word('환율 전망'), word('환율')], [], ['환율 전망']],
    ['a quoted keyword is never replaced', [forced('환율'), word('환율 전망')], [], ['!환율', '환율 전망']],
    ['a quoted keyword is searched even inside a longer shown one', [forced('환율')], ['환율 전망'], ['!환율']],
    ['a keyword already shown is not searched again', [word('Fed 금리'), forced('환율')], ['fed금리', ' 환율 '], []],
    ['a keyword inside a longer shown one is skipped', [word('금리')], ['미국 금리 인상'], []],
    ['repeats apart from spaces and case go', [word('Open AI'), word('openai'), forced('OPENAI')], [], ['Open AI']],
    ['near-duplicates by shared pairs go', [word('2분기 실적 발표'), word('삼성 2분기 실적')], [], ['2분기 실적 발표']],
    ['a longer keyword replaces every shorter one it holds', [word('환율'), word('전망 분석'), word('환율 전망 분석')], [], ['환율 전망 분석']],
    ['distinct keywords all stay', [word('환율'), word('금리'), word('코스피')], [], ['환율', '금리', '코스피']],
    ['empty keywords and ones without pairs go', [word('  '), word('R', 'R'), word('R', 'R 언어')], [], ['R']],
  ])('%s', (_name, candidates, shown, expected) => {
    expect(picked(candidates, shown)).toEqual(expected)
  })

  it('keeps the shorter keyword when the longer one is skipped for reading like another', () => {
    expect(picked([word('환율'), word('전망보고서 작성'), word('환율 전망보고서')])).toEqual(['환율', '전망보고서 작성'])
  })
})

describe('isSimilar', () => {
  const pairs = (text: string) => {
    const chars = Array.from(normKeyword(text))
    return new Set(chars.slice(1).map((char, i) => chars[i] + char))
  }
  it.each([
    ['abcd', ['abce'], 'none', true],
    ['abcd', ['wxyz'], 'none', false],
    ['abcdefgh', ['abcdefg'], 'sub', false],
    ['abcdefg', ['abcdefgxyz'], 'sub', true],
    ['abcdefg', ['abcdefgxyz'], 'none', true],
    ['abcdefghij', ['abcdefghiXYZWVUTS'], 'none', false],
    ['abcdefghij', ['abcdefghiXYZWVUTS'], 'sub', true],
  ] as const)('%s against %j in mode %s: %s', (text, others, mode, similar) => {
    expect(isSimilar(pairs(text), others.map(pairs), mode)).toBe(similar)
  })
})

describe('quoted keywords', () => {
  it.each([
    ["다음 주 '환율' 전망 정리", ['환율']],
    ["'환율', '금리'와 '유가'.", ['환율', '유가']],
    ["I don't think it's '환율' yet", ['환율']],
    ["don't … it's fine, 'tis the season", []],
    ["'  공백  ' 그리고 ' '", ['공백']],
    ["줄 끝 '인플레이션'\n'다음 줄'", ['인플레이션', '다음 줄']],
    ["'줄이\n넘어감'", []],
    [`'${'가'.repeat(61)}'`, []],
  ])('%j quotes %j', (text, expected) => {
    expect(quotedKeywords(text).map((candidate) => candidate.keyword)).toEqual(expected)
    expect(quotedKeywords(text).every((candidate) => candidate.forced && candidate.confidence === 1)).toBe(true)
  })
})

describe('sliceCursorWindow', () => {
  const text = 'alpha beta gamma delta epsilon'
  const long = `x ${'a'.repeat(30)} tail`
  it.each([
    ['widens both edges to whole words', text, 13, 5, 15, 'beta gamma delta'],
    ['leaves edges on boundaries', text, 13, 4, 15, 'beta gamma '],
    ['starts inside a word whose start lies beyond the slack', long, 28, 3, 15, 'a'.repeat(7)],
    ['ends inside a word whose end lies beyond the slack', long, 12, 3, 15, 'a'.repeat(13)],
    ['counts the text start as a boundary', 'abcdefghij rest', 6, 2, 15, 'abcdefghij'],
    ['clamps a cursor past the end', text, 500, 5, 15, 'epsilon'],
  ])('%s', (_name, source, cursor, radius, slack, expected) => {
    expect(sliceCursorWindow(source, cursor, radius, slack)).toBe(expected)
  })
})
