import { describe, expect, it } from 'vitest'
import type { MeetingCard, SearchCardObject } from '../../data/api'
import { cardListReducer, SHOWN_KEYWORDS_MAX, withoutShownKeyword, withShownKeywords, type CardList, type CardListAction } from './searchCardList'

const meeting = (keyword: string): MeetingCard => ({ kind: 'word', keyword, title: keyword, summary: `${keyword} 요약`, sources: [], query: keyword })
const stored = (id: number, keyword: string): SearchCardObject => ({ id, item_id: 1, keyword, title: keyword, summary: '', query: keyword, sources: [{ title: 'a', url: 'https://a.example' }], created_at: null })

// "id:keyword" with the flags that are set: c(ollapsed) v(erbatim) s(tale) i(mage) and the saved row.
function render(list: CardList): string {
  return list
    .map((card) => {
      const flags = [card.collapsed && 'c', card.verbatim && 'v', card.stale && 's', card.fromImage && 'i'].filter(Boolean).join('')
      return `${card.id}:${card.keyword}${flags ? `[${flags}]` : ''}${card.savedId !== null ? `#${card.savedId}` : ''}`
    })
    .join(' ')
}

const run = (actions: CardListAction[]) => render(actions.reduce(cardListReducer, [] as CardList))
const arrive = (id: number, keyword: string, text: string, imageText = ''): CardListAction => ({ type: 'arrived', id, card: meeting(keyword), text, imageText })

describe('cardListReducer', () => {
  it.each([
    ['new cards go in front, marked by the text', [arrive(1, '환율', '환율 메모'), arrive(2, '금리', '환율 메모')], '2:금리 1:환율[v]'],
    ['a keyword equal apart from case and spaces replaces the card', [arrive(1, 'Open AI', 'x'), arrive(2, 'openai', 'x')], '2:openai'],
    ['a shorter keyword than a shown one arrives collapsed', [arrive(1, '환율 전망', 'x'), arrive(2, '환율', 'x')], '2:환율[c] 1:환율 전망'],
    ['a longer keyword folds the shorter ones away', [arrive(1, '환율', 'x'), arrive(2, '환율 전망', 'x')], '2:환율 전망 1:환율[c]'],
    ['a keyword only in an image description', [arrive(1, '코스피', '메모 ![](/attachments/a.png)', '(이미지: 코스피 차트)')], '1:코스피[i]'],
    [
      'a keyword deleted from the memo turns stale and folds after the next search',
      [arrive(1, '환율', '환율 메모'), { type: 'searchEnded', text: '메모' }],
      '1:환율[cvs]',
    ],
    ['a keyword typed in later becomes verbatim', [arrive(1, '환율', '메모'), { type: 'searchEnded', text: '환율 메모' }], '1:환율[v]'],
    ['saving marks the stored row', [arrive(1, '환율', 'x'), { type: 'saved', id: 1, savedId: 40 }], '1:환율#40'],
    ['toggling folds and unfolds', [arrive(1, '환율', 'x'), { type: 'toggled', id: 1 }], '1:환율[c]'],
    ['removal and clearing', [arrive(1, '환율', 'x'), arrive(2, '금리', 'x'), { type: 'removed', id: 1 }], '2:금리'],
    [
      'saved cards come back newest first, folded only under an earlier longer keyword',
      [{ type: 'loaded', saved: [stored(7, '환율 전망'), stored(8, '환율'), stored(9, '유가')], firstId: 1, text: '환율 전망', imageText: '' }],
      '1:유가#9 2:환율[v]#8 3:환율 전망[v]#7',
    ],
  ] as [string, CardListAction[], string][])('%s', (_name, actions, expected) => expect(run(actions)).toBe(expected))

  it('clears every card', () => expect(run([arrive(1, '환율', 'x'), { type: 'cleared' }])).toBe(''))
})

describe('shown keywords', () => {
  it('adds new keywords once, compared without spaces and case, and keeps the last 100', () => {
    expect(withShownKeywords(['Open AI'], ['openai', '환율', ' ', '환율'])).toEqual(['Open AI', '환율'])
    const many = Array.from({ length: SHOWN_KEYWORDS_MAX }, (_, i) => `k${i}`)
    expect(withShownKeywords(many, ['new'])).toEqual([...many.slice(1), 'new'])
    expect(withoutShownKeyword(['Open AI', '환율'], 'openai')).toEqual(['환율'])
  })
})
