// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type SearchRequest, type SearchResult } from '../data/api'
import { EMPTY_FILTER } from '../data/search/dateFilter'
import type { SearchItem } from '../data/search/itemSearch'
import type { SearchExtraction } from '../data/search/searchExtraction'
import { TYPING_DELAY_MS } from '../ui/search/useUnifiedSearch'
import { SearchScreen } from './SearchScreen'

const EXTRACTION: SearchExtraction = { keywords: ['회의록'], cleaned: '회의록', filter: EMPTY_FILTER }
vi.mock('../ai/search/searchAnalysis', () => ({ extractSearchQueryOrFallback: async () => EXTRACTION }))

const card = (id: number, title: string, extra: Partial<SearchItem> = {}): SearchItem => ({
  id, project_id: 7, project_name: '업무', kind: 'memo', title, snippet: '', hidden: false, score: null, ...extra,
})
const result = (fields: Partial<SearchResult> = {}): SearchResult => ({
  folders: [], items: [], semantic_items: [], keywords: [], related_items: [], date_start: null, date_end: null, date_filter: null, ...fields,
})

type Answers = Partial<Record<'keyword' | 'ai_keyword' | 'rag', SearchResult | Error>>
let answers: Answers
let requests: SearchRequest[]
let errors: unknown[]
let opened: string[]

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  answers = {}
  requests = []
  errors = []
  opened = []
  vi.spyOn(api, 'searchProjectItems').mockImplementation(async (request) => {
    requests.push(request)
    const answer = answers[(request.mode ?? 'keyword') as keyof Answers] ?? result()
    if (answer instanceof Error) throw answer
    return answer
  })
  render(
    <SearchScreen
      folderColors={new Map([[7, 'var(--folder-color-3)']])}
      onOpenItem={(item) => opened.push(`item ${item.id} in ${item.project_id}`)}
      onOpenFolder={(id) => opened.push(`folder ${id}`)}
      onError={(error) => errors.push(error)}
    />,
  )
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

const input = () => screen.getByPlaceholderText<HTMLInputElement>('메모 검색')
/// The results as one line per section head, chip, row title, extra line and empty text.
const outline = () =>
  [...document.querySelectorAll('.mobile-search-results :is(.mobile-search-section, .mobile-search-chip, .mobile-row-title, .mobile-row-sub:last-child, .mobile-empty, .mobile-search-daterange)')]
    .map((node) => node.textContent?.trim())
    .filter((text) => text && text !== '업무')

async function typeAndWait(text: string) {
  await act(async () => fireEvent.change(input(), { target: { value: text } }))
  await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
}
async function pressSearchKey() {
  await act(async () => fireEvent.submit(input().closest('form')!))
}

describe('mobile search screen', () => {
  it('asks for a query at first', () => {
    expect(outline()).toEqual(['검색어를 입력하세요'])
  })

  it.each<[string, Answers, string[]]>([
    [
      'a card found by the keyword and the AI search once, in the keyword section; a semantic repeat left out',
      {
        keyword: result({ items: [card(1, '주간 회의록')] }),
        ai_keyword: result({ items: [card(1, '주간 회의록'), card(2, '3월 회의')], keywords: ['회의록', '회의'] }),
        rag: result({ semantic_items: [card(2, '3월 회의'), card(3, '회고 메모')] }),
      },
      ['키워드', '회의록', '회의', '주간 회의록', '3월 회의', '유사 항목', '회고 메모'],
    ],
    [
      'linked cards of all three answers once each, without the cards listed above',
      {
        keyword: result({ items: [card(1, '주간 회의록')], related_items: [card(5, '후속 작업', { related_to_title: '주간 회의록', relation: '후속' }), card(1, '주간 회의록')] }),
        ai_keyword: result({ related_items: [card(5, '후속 작업', { related_to_title: '주간 회의록', relation: '후속' })] }),
        rag: result({ semantic_items: [card(3, '회고')], related_items: [card(6, '', { related_to_title: '', relation: '선행' }), card(3, '회고')] }),
      },
      ['키워드', '주간 회의록', '유사 항목', '회고', '연결된 카드', '후속 작업', '↳ 주간 회의록의 후속 카드', '(제목 없음)', '↳ (제목 없음)의 선행 카드'],
    ],
    [
      'a failed meaning search inside its section',
      { keyword: result({ items: [card(1, '주간 회의록')] }), rag: new Error('임베딩 키가 없습니다') },
      ['키워드', '주간 회의록', '유사 항목', '임베딩 키가 없습니다'],
    ],
    [
      'empty AI answers',
      {},
      ['키워드', '키워드 결과가 없습니다', '유사 항목', '유사한 항목이 없습니다'],
    ],
    [
      'the date line of the first answer that has a filter',
      {
        keyword: result({ folders: [{ id: 7, name: '회의록 모음' }] }),
        rag: result({ date_filter: { ...EMPTY_FILTER, dateStart: '2026-03-02', dateEnd: '2026-03-02' } }),
      },
      ['2026-03-02 · 작성일 기준 검색', '폴더', '회의록 모음', '키워드', '키워드 결과가 없습니다', '유사 항목', '유사한 항목이 없습니다'],
    ],
  ])('shows %s', async (_, given, expected) => {
    answers = given
    await act(async () => fireEvent.change(input(), { target: { value: '회의록' } }))
    await pressSearchKey()
    expect(outline()).toEqual(expected)
    expect(errors).toEqual([])
  })

  it('invites the AI search while only the keyword search ran, and reports no keyword hits once it ran', async () => {
    await typeAndWait('없는말')
    expect(outline()).toEqual(['키워드', '검색 결과가 없습니다 — 키보드의 검색 버튼으로 AI 검색'])
    await pressSearchKey()
    expect(outline()).toEqual(['키워드', '키워드 결과가 없습니다', '유사 항목', '유사한 항목이 없습니다'])
    expect(requests.map((request) => request.mode)).toEqual(['keyword', 'keyword', 'ai_keyword', 'rag'])
  })

  it('shows a failed keyword search in the banner', async () => {
    answers = { keyword: new Error('database is locked') }
    await typeAndWait('배포')
    expect(errors).toEqual([new Error('database is locked')])
  })

  it('opens a hit and a folder, and leaves the field on the search key so the keyboard closes', async () => {
    answers = { keyword: result({ items: [card(1, '주간 회의록', { snippet: '회의록 초안' })], folders: [{ id: 7, name: '회의록 모음' }] }) }
    input().focus()
    await act(async () => fireEvent.change(input(), { target: { value: '회의록' } }))
    await pressSearchKey()
    expect(document.activeElement).not.toBe(input())
    expect([...document.querySelectorAll('.task-search-hl')].map((node) => node.textContent)).toEqual(['회의록', '회의록', '회의록'])
    fireEvent.click(screen.getByText('초안', { exact: false }))
    fireEvent.click(screen.getByText('모음', { exact: false }))
    expect(opened).toEqual(['item 1 in 7', 'folder 7'])
    fireEvent.click(screen.getByLabelText('지우기'))
    expect([input().value, outline()]).toEqual(['', ['검색어를 입력하세요']])
  })
})
