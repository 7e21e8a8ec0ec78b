// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { SearchRequest, SearchResult } from '../../data/api'
import { EMPTY_FILTER } from '../../data/search/dateFilter'
import type { SearchItem } from '../../data/search/itemSearch'
import type { SearchExtraction } from '../../data/search/searchExtraction'
import { HeaderSearch } from './HeaderSearch'
import { SEARCH_PLACEHOLDER } from './SearchBox'
import { TYPING_DELAY_MS, useWorkspaceSearch, type SearchBackend } from './useWorkspaceSearch'

/// A promise the test settles by hand.
function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)))
  return { promise, resolve, reject }
}

function row(id: number, title: string, extra: Partial<SearchItem> = {}): SearchItem {
  return { id, project_id: 1, project_name: '업무', kind: 'memo', title, snippet: '', hidden: false, score: null, ...extra }
}

function result(fields: Partial<SearchResult>): SearchResult {
  return { folders: [], items: [], semantic_items: [], keywords: [], related_items: [], date_start: null, date_end: null, date_filter: null, ...fields }
}

const EXTRACTION: SearchExtraction = { keywords: ['회의록', 'minutes'], cleaned: '회의록', filter: EMPTY_FILTER }

let requests: { request: SearchRequest; answer: ReturnType<typeof deferred<SearchResult>> }[]
let analyses: { query: string; answer: ReturnType<typeof deferred<SearchExtraction>> }[]
let errors: unknown[]
const opened: string[] = []

const backend: SearchBackend = {
  search(request) {
    const answer = deferred<SearchResult>()
    requests.push({ request, answer })
    return answer.promise
  },
  analyse(query) {
    const answer = deferred<SearchExtraction>()
    analyses.push({ query, answer })
    return answer.promise
  },
}

let overlayShown = false
function Harness() {
  const search = useWorkspaceSearch((error) => errors.push(error), backend)
  if (search.overlayOpen !== overlayShown) (overlayShown ? search.openOverlay : search.closeOverlay)()
  return (
    <div>
      <HeaderSearch search={search} actions={{ openItem: (item) => opened.push(item.title), openFolder: (id) => opened.push(`folder ${id}`) }} />
      <p>outside</p>
    </div>
  )
}

const input = () => screen.getByPlaceholderText(SEARCH_PLACEHOLDER) as HTMLInputElement
const panel = () => document.querySelector('.task-search-panel')
const sectionTexts = () => [...document.querySelectorAll('.task-search-section, .task-search-empty, .task-search-title, .task-search-score')].map((node) => node.textContent)
const spinners = () => [...document.querySelectorAll('.task-search-section')].filter((node) => node.querySelector('.spin')).map((node) => node.textContent)
const modes = () => requests.map(({ request }) => request.mode)

async function type(text: string) {
  await act(async () => fireEvent.change(input(), { target: { value: text } }))
}
async function answer(index: number, value: SearchResult) {
  await act(async () => requests[index].answer.resolve(value))
}
async function enter() {
  await act(async () => fireEvent.keyDown(input(), { key: 'Enter' }))
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  requests = []
  analyses = []
  errors = []
  opened.length = 0
  overlayShown = false
  render(<Harness />)
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

describe('typing', () => {
  it('searches 300 ms after the last keystroke and highlights the hits', async () => {
    await type('회')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS - 1))
    await type('회의록')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS - 1))
    expect(requests).toHaveLength(0)
    await act(async () => vi.advanceTimersByTime(1))
    expect(requests.map(({ request }) => request)).toEqual([{ query: '회의록', mode: 'keyword', split_extra: true }])
    await answer(0, result({ items: [row(1, '주간 회의록', { snippet: '회의 기록' })] }))
    expect(sectionTexts()).toEqual(['키워드', '주간 회의록'])
    expect([...panel()!.querySelectorAll('.task-search-hl')].map((node) => node.textContent)).toEqual(['회의록', '회의'])
    await act(async () => fireEvent.click(screen.getByText('주간')))
    expect(opened).toEqual(['주간 회의록'])
  })

  it('tells an empty answer apart and offers the AI search', async () => {
    await type('없는말')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await answer(0, result({}))
    expect(sectionTexts()).toEqual(['키워드 일치 없음 — Enter로 AI 검색'])
  })

  it('drops an answer that arrives after the text changed, and closes for a cleared box', async () => {
    await type('배포')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await type('배포 메모')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await answer(1, result({ items: [row(2, '배포 메모')] }))
    await answer(0, result({ items: [row(1, '옛 답')] }))
    expect(sectionTexts()).toEqual(['키워드', '배포 메모'])
    await type('  ')
    expect(panel()).toBeNull()
  })

  it('shows a failed search in the toast only while it is current', async () => {
    await type('배포')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await type('배포 메모')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await act(async () => requests[0].answer.reject(new Error('stale')))
    await act(async () => requests[1].answer.reject(new Error('database is locked')))
    expect(errors).toEqual([new Error('database is locked')])
  })
})

describe('Enter', () => {
  it('adds the AI and meaning searches on one analysis, each card once in its first section', async () => {
    await type('회의록')
    await enter()
    expect(modes()).toEqual(['keyword'])
    expect(analyses.map((entry) => entry.query)).toEqual(['회의록'])
    await answer(0, result({ items: [row(1, '주간 회의록')] }))
    expect(spinners()).toEqual(['키워드', '유사 결과'])
    await act(async () => analyses[0].answer.resolve(EXTRACTION))
    expect(requests.slice(1).map(({ request }) => request)).toEqual([
      { query: '회의록', mode: 'ai_keyword', extraction: EXTRACTION, split_extra: true },
      { query: '회의록', mode: 'rag', extraction: EXTRACTION, n_results: 3, relevance_gate: true, split_extra: true },
    ])
    await answer(1, result({ items: [row(1, '주간 회의록'), row(3, 'minutes 3월')], keywords: ['회의록', 'minutes'], extra_keywords: ['minutes'] }))
    await answer(2, result({ semantic_items: [row(1, '주간 회의록', { score: 0.9 }), row(4, '회의 준비', { score: 0.456 })] }))
    expect(spinners()).toEqual([])
    expect(sectionTexts()).toEqual(['키워드', '주간 회의록', 'minutes 3월', '유사 결과', '회의 준비', '46%', '추가 검색'])
    expect([...document.querySelectorAll('.task-search-chip')].map((node) => node.textContent)).toEqual(['회의록', 'minutes'])
    // Typing clears the Enter answers at once.
    await type('회의록 정리')
    expect(sectionTexts()).toEqual(['키워드', '주간 회의록'])
  })

  it('says when the AI found no keywords, and shows a failed meaning search in its section', async () => {
    await type('음')
    await enter()
    await act(async () => analyses[0].answer.resolve({ ...EXTRACTION, keywords: [] }))
    await answer(0, result({}))
    await answer(1, result({}))
    await act(async () => requests[2].answer.reject(new Error('임베딩 실패')))
    expect(sectionTexts()).toEqual(['키워드 일치 없음', '추출된 키워드 없음', '유사 결과', '임베딩 실패'])
    expect(errors).toEqual([])
  })

  it('drops the answers of Enter searches once the box is cleared', async () => {
    await type('회의록')
    await enter()
    await act(async () => analyses[0].answer.resolve(EXTRACTION))
    await act(async () => fireEvent.click(screen.getByLabelText('지우기')))
    await answer(0, result({ items: [row(1, '주간 회의록')] }))
    await answer(1, result({ items: [row(3, '늦은 답')] }))
    await answer(2, result({ semantic_items: [row(4, '늦은 답')] }))
    expect(input().value).toBe('')
    expect(panel()).toBeNull()
    expect(screen.queryByLabelText('지우기')).toBeNull()
  })

  it('ignores Enter while an input method composes', async () => {
    await type('회의')
    await act(async () => fireEvent.keyDown(input(), { key: 'Enter', isComposing: true }))
    expect(analyses).toHaveLength(0)
  })
})

describe('the drop-down', () => {
  async function openWithAnswer() {
    await type('회의록')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await answer(0, result({ items: [row(1, '주간 회의록')], folders: [{ id: 7, name: '회의록 폴더' }] }))
  }

  it('closes on Escape and on a press outside, and reopens when the box takes the focus', async () => {
    await openWithAnswer()
    await act(async () => fireEvent.keyDown(input(), { key: 'Escape' }))
    expect(panel()).toBeNull()
    await act(async () => fireEvent.focus(input()))
    expect(panel()).not.toBeNull()
    await act(async () => fireEvent.mouseDown(panel()!))
    expect(panel()).not.toBeNull()
    await act(async () => fireEvent.mouseDown(screen.getByText('outside')))
    expect(panel()).toBeNull()
  })

  it('opens a folder row', async () => {
    await openWithAnswer()
    expect(sectionTexts()).toEqual(['폴더', '회의록 폴더', '키워드', '주간 회의록'])
    await act(async () => fireEvent.click(document.querySelector('.task-search-kind.folder')!))
    expect(opened).toEqual(['folder 7'])
  })

  it('stays hidden while the overlay shows the search, even when an answer arrives', async () => {
    overlayShown = true
    await type('회의록')
    await act(async () => vi.advanceTimersByTime(TYPING_DELAY_MS))
    await answer(0, result({ items: [row(1, '주간 회의록')] }))
    expect(panel()).toBeNull()
  })
})
