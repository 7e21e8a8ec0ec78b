import { describe, expect, it } from 'vitest'
import { bestPhraseLen, MANUAL_SEARCH_LIMIT, searchManualSections } from './manualSearch'
import { makeChapter } from './manualTestChapters'

describe('bestPhraseLen', () => {
  it.each([
    ['동기화 켜기', '동기화 켜기 전에', 6],
    // A Korean particle on the second word is cut away, down to two characters.
    ['동기화 설정을', '동기화 설정 탭', 6],
    ['동기화 설정을', '동기화 설', 0],
    // A word without Hangul must be whole.
    ['brave search', 'brave sea', 0],
    ['Brave Search 키', 'brave search 키', 12],
    ['동기화', '동기화', 0],
    ['카드 메뉴 열기', '카드 메뉴와 메뉴 열기', 5],
  ])('%s in %s is %i', (query, text, expected) => {
    expect(bestPhraseLen(query, text.toLowerCase())).toBe(expected)
  })
})

describe('searchManualSections', () => {
  const chapters = [
    makeChapter({
      no: 1,
      title: '시작',
      text: '# 시작\n## 폴더\n폴더를 만들고 카드를 둡니다.\n## 동기화 개요\n동기화는 설정에서 켭니다. 동기화 동기화.',
    }),
    makeChapter({ no: 2, title: '동기화', text: '# 동기화\n## 동기화 켜기\n아이디와 패스키를 넣고 동기화 켜기를 누릅니다. passkey rotation' }),
    makeChapter({ no: 3, title: '짧은 장', text: '# 짧은 장\n섹션이 없는 장의 단축키 목록' }),
  ]
  const found = (query: string) => searchManualSections(query, chapters).map((hit) => `${hit.chapterNo}:${hit.sectionName}`)

  it('puts the longest matching phrase first, ahead of a higher score', () => {
    const hits = searchManualSections('동기화 켜기를', chapters)
    expect(hits[0]).toMatchObject({ chapterNo: 2, chapterTitle: '동기화', sectionName: '동기화 켜기' })
    expect(hits[1].score).toBeGreaterThan(0)
  })

  it('orders a one-word query by score alone', () => {
    const hits = searchManualSections('동기화', chapters)
    expect(hits.length).toBeGreaterThan(1)
    for (let at = 1; at < hits.length; at++) expect(hits[at - 1].score).toBeGreaterThanOrEqual(hits[at].score)
  })

  it('searches a chapter without sections as one whole part named ""', () => {
    expect(found('단축키')).toEqual(['3:'])
  })

  it('falls back to typo-tolerant matching only when nothing scores', () => {
    const fuzzy = searchManualSections('paskey rotatoin', chapters)
    expect(fuzzy).toEqual([expect.objectContaining({ chapterNo: 2, sectionName: '동기화 켜기' })])
    expect(fuzzy[0].score).toBeGreaterThanOrEqual(0.75)
    expect(found('전혀무관한질의어')).toEqual([])
  })

  it('finds nothing for a blank query and stops at the limit', () => {
    expect(found('   ')).toEqual([])
    const many = Array.from({ length: 12 }, (_, at) => makeChapter({ no: at + 1, title: `장${at}`, text: `# 장\n## 절\n카드 이야기 ${at}` }))
    expect(searchManualSections('카드', many)).toHaveLength(MANUAL_SEARCH_LIMIT)
    expect(searchManualSections('카드', many, 3).map((hit) => hit.chapterNo)).toEqual([1, 2, 3])
  })
})
