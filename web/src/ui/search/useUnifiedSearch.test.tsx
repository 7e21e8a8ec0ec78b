// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { SearchRequest, SearchResult } from '../../data/api'
import { EMPTY_FILTER } from '../../data/search/dateFilter'
import type { SearchItem } from '../../data/search/itemSearch'
import type { SearchExtraction } from '../../data/search/searchExtraction'
import { TYPING_DELAY_MS, useUnifiedSearch, type SearchBackend } from './useUnifiedSearch'

/// A promise the test settles by hand.
function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)))
  return { promise, resolve, reject }
}

const row = (id: number, title: string): SearchItem => ({ id, project_id: 1, project_name: '업무', kind: 'memo', title, snippet: '', hidden: false, score: null })
const result = (fields: Partial<SearchResult>): SearchResult => ({
  folders: [], items: [], semantic_items: [], keywords: [], related_items: [], date_start: null, date_end: null, date_filter: null, ...fields,
})
const EXTRACTION: SearchExtraction = { keywords: ['회의록'], cleaned: '회의록', filter: EMPTY_FILTER }

let requests: { request: SearchRequest; answer: ReturnType<typeof deferred<SearchResult>> }[]
let analyses: ReturnType<typeof deferred<SearchExtraction>>[]
let errors: unknown[]
const backend: SearchBackend = {
  search(request) {
    const answer = deferred<SearchResult>()
    requests.push({ request, answer })
    return answer.promise
  },
  analyse() {
    const answer = deferred<SearchExtraction>()
    analyses.push(answer)
    return answer.promise
  },
}

function start() {
  return renderHook(() => useUnifiedSearch((error) => errors.push(error), { backend })).result
}
const wait = (ms: number) => act(async () => vi.advanceTimersByTime(ms))
const settle = (index: number, value: SearchResult) => act(async () => requests[index].answer.resolve(value))

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  requests = []
  analyses = []
  errors = []
})
afterEach(() => vi.useRealTimers())

describe('useUnifiedSearch', () => {
  it('runs one keyword search for three quick keystrokes, 300 ms after the last', async () => {
    const search = start()
    for (const text of ['회', '회의', '회의록']) {
      act(() => search.current.onQueryChange(text))
      await wait(TYPING_DELAY_MS - 1)
    }
    expect(requests).toHaveLength(0)
    await wait(1)
    expect(requests.map(({ request }) => request)).toEqual([{ query: '회의록', mode: 'keyword' }])
    await settle(0, result({ items: [row(1, '주간 회의록')] }))
    expect(search.current.kwResults?.items.map((item) => item.title)).toEqual(['주간 회의록'])
  })

  it('on the search key drops the pending wait, searches the keywords once and feeds both AI searches one analysis', async () => {
    const search = start()
    act(() => search.current.onQueryChange(' 회의록 '))
    act(() => search.current.onEnter())
    await wait(TYPING_DELAY_MS * 2)
    expect(requests.map(({ request }) => request.mode)).toEqual(['keyword'])
    expect([search.current.aiLoading, search.current.ragLoading]).toEqual([true, true])
    expect(analyses).toHaveLength(1)
    await act(async () => analyses[0].resolve(EXTRACTION))
    expect(requests.slice(1).map(({ request }) => request)).toEqual([
      { query: '회의록', mode: 'ai_keyword', extraction: EXTRACTION },
      { query: '회의록', mode: 'rag', extraction: EXTRACTION, n_results: 3, relevance_gate: true },
    ])
    await settle(1, result({ keywords: ['회의록'] }))
    await act(async () => requests[2].answer.reject(new Error('임베딩 실패')))
    expect(search.current.aiResults?.keywords).toEqual(['회의록'])
    expect([search.current.aiLoading, search.current.ragLoading, search.current.ragError]).toEqual([false, false, '임베딩 실패'])
    // A failed meaning search stays in its section; it is no banner.
    expect(errors).toEqual([])
  })

  it('drops every answer still running once cleared, the analysis included', async () => {
    const search = start()
    act(() => search.current.onQueryChange('회의록'))
    act(() => search.current.onEnter())
    act(() => search.current.clear())
    await act(async () => analyses[0].resolve(EXTRACTION))
    await settle(0, result({ items: [row(1, '늦은 답')] }))
    expect(requests).toHaveLength(1)
    expect(search.current).toMatchObject({ query: '', kwResults: null, aiResults: null, ragResults: null, aiLoading: false, ragLoading: false })
  })

  it('drops the AI answers that arrive after a clear', async () => {
    const search = start()
    act(() => search.current.onQueryChange('회의록'))
    act(() => search.current.onEnter())
    await act(async () => analyses[0].resolve(EXTRACTION))
    act(() => search.current.clear())
    await settle(1, result({ items: [row(3, '늦은 답')] }))
    await act(async () => requests[1].answer.reject(new Error('늦은 실패')))
    await settle(2, result({ semantic_items: [row(4, '늦은 답')] }))
    expect([search.current.aiResults, search.current.ragResults, search.current.aiLoading, search.current.ragLoading]).toEqual([null, null, false, false])
    expect(errors).toEqual([])
  })

  it.each([
    ['before the analysis', false],
    ['after the analysis', true],
  ])('drops the AI answers of the previous query once a key is typed, %s', async (_, analysed) => {
    const search = start()
    act(() => search.current.onQueryChange('배포'))
    act(() => search.current.onEnter())
    if (analysed) await act(async () => analyses[0].resolve(EXTRACTION))
    act(() => search.current.onQueryChange('배포 일정'))
    if (!analysed) await act(async () => analyses[0].resolve(EXTRACTION))
    expect(requests.map(({ request }) => request.mode)).toEqual(analysed ? ['keyword', 'ai_keyword', 'rag'] : ['keyword'])
    await settle(0, result({ items: [row(1, '배포')] }))
    if (analysed) {
      await settle(1, result({ items: [row(2, '늦은 AI 답')], keywords: ['배포'] }))
      await act(async () => requests[2].answer.reject(new Error('늦은 실패')))
    }
    expect(search.current).toMatchObject({ query: '배포 일정', kwResults: null, aiResults: null, ragResults: null, ragError: null, aiLoading: false, ragLoading: false })
    await wait(TYPING_DELAY_MS)
    expect(requests.at(-1)!.request).toEqual({ query: '배포 일정', mode: 'keyword' })
    expect(errors).toEqual([])
  })

  it('passes a failed keyword search on only while it is current', async () => {
    const search = start()
    act(() => search.current.onQueryChange('배포'))
    await wait(TYPING_DELAY_MS)
    act(() => search.current.onQueryChange('배포 메모'))
    await wait(TYPING_DELAY_MS)
    await act(async () => requests[0].answer.reject(new Error('stale')))
    await act(async () => requests[1].answer.reject(new Error('database is locked')))
    expect(errors).toEqual([new Error('database is locked')])
  })

  it('forgets the keyword answer and the AI answers when the text turns blank', async () => {
    const search = start()
    act(() => search.current.onQueryChange('배포'))
    act(() => search.current.onEnter())
    await settle(0, result({ items: [row(1, '배포')] }))
    act(() => search.current.onQueryChange('  '))
    await wait(TYPING_DELAY_MS)
    expect(requests).toHaveLength(1)
    expect(search.current).toMatchObject({ query: '  ', kwResults: null, aiLoading: false, ragLoading: false })
  })
})
