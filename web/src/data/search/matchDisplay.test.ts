import { describe, expect, it } from 'vitest'
import { fuzzyBestScore } from './fuzzyMatch'
import { stripImageMarkdown, replaceImageMarkdown } from './imageMarkdown'
import { escapeLike } from './likePattern'
import { buildMatchExcerpts, highlightRanges } from './matchDisplay'

describe('highlightRanges', () => {
  it.each([
    ['abcabc', ['abc', 'bc'], 40, [[0, 3], [3, 6]]],
    ['회의록 회의', ['회의', '회의록'], 40, [[0, 3], [4, 6]]],
    ['Deploy deploy', ['DEPLOY', ' deploy '], 40, [[0, 6], [7, 13]]],
    ['aaaa', ['a'], 2, [[0, 1], [1, 2]]],
    ['text', ['', '  '], 40, []],
  ])('ranges of %j for %j', (text, terms, max, ranges) => expect(highlightRanges(text, terms, max)).toEqual(ranges))
})

describe('fuzzyBestScore', () => {
  it.each([
    ['서버점검', '오늘 서버 점검 완료', 1],
    ['배포 메모', '지난주 배포 매모 정리', 0.75],
    ['회의록', '회의 기록', 2 / 3],
    ['abcd', 'xyz', 0],
    ['', 'text', 0],
    ['text', '   ', 0],
  ])('%j against %j scores %d', (term, text, score) => expect(fuzzyBestScore(term, text)).toBeCloseTo(score, 6))
})

describe('buildMatchExcerpts', () => {
  const long = 'a'.repeat(200) + '키워드' + 'b'.repeat(200)
  it.each([
    ['a short text without hits stays whole', '짧은 글', ['없음'], '짧은 글'],
    ['a long text without hits gives its start', 'x'.repeat(130), ['없음'], 'x'.repeat(120) + '…'],
    ['a hit in the middle is cut on both sides', long, ['키워드'], '…' + 'a'.repeat(60) + '키워드' + 'b'.repeat(57) + '…'],
    ['', '', ['x'], ''],
  ])('%s', (_name, text, terms, excerpt) => expect(buildMatchExcerpts(text, terms)).toBe(excerpt))

  it('merges overlapping windows and joins separate ones with " / "', () => {
    const text = '머리 ' + 'x'.repeat(300) + ' 중간 ' + 'y'.repeat(300) + ' 꼬리'
    const parts = buildMatchExcerpts(text, ['머리', '꼬리'], 20).split(' / ')
    expect(parts).toHaveLength(2)
    expect(parts[0]).toBe('머리 ' + 'x'.repeat(17) + '…')
    expect(parts[1].endsWith(' 꼬리')).toBe(true)
    // Overlapping windows merge into one, and the piece is cut to the budget.
    expect(buildMatchExcerpts('ab ab', ['a', 'b'], 4)).toBe('ab ab')
    expect(buildMatchExcerpts('ab ab', ['a', 'b'], 4, 1)).toBe('ab a…')
  })
})

describe('image links and LIKE patterns', () => {
  it('replaces image links by their descriptions and drops upload placeholders', () => {
    const text = '앞 ![스샷](/attachments/2026-01/a.png "t") 중간 ![x](/attachments/2026-01/b.png) [이미지 업로드 중 1/2] 끝'
    const described = replaceImageMarkdown(text, (address) => (address.endsWith('a.png') ? '서버 화면' : null))
    expect(described).toBe('앞  (이미지: 서버 화면)  중간     끝')
    expect(stripImageMarkdown(text)).toBe('앞   중간     끝')
  })

  it.each([
    ['100%', '100\\%'],
    ['a_b', 'a\\_b'],
    ['c:\\dir', 'c:\\\\dir'],
    ['plain', 'plain'],
  ])('escapes %j', (text, escaped) => expect(escapeLike(text)).toBe(escaped))
})
