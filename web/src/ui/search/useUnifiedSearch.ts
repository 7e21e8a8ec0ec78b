/// The search over the user's cards that the workspace header and the phone's search tab share:
/// typing runs a keyword search 300 ms later; the search key adds the AI keyword search and the
/// search by meaning, sharing one analysis of the query. Every answer carries the generation it
/// started with and is dropped once the counter has moved on: a keystroke, a search or a clear.
import { useCallback, useEffect, useRef, useState } from 'react'
import { extractSearchQueryOrFallback } from '../../ai/search/searchAnalysis'
import { api, type SearchRequest, type SearchResult } from '../../data/api'
import type { SearchExtraction } from '../../data/search/searchExtraction'
import type { SearchAnswers } from './searchSections'

export const TYPING_DELAY_MS = 300

export interface SearchBackend {
  search(request: SearchRequest): Promise<SearchResult>
  analyse(query: string): Promise<SearchExtraction>
}

// Looked up at each call, so the facade's current functions answer.
const DEFAULT_BACKEND: SearchBackend = {
  search: (request) => api.searchProjectItems(request),
  analyse: (query) => extractSearchQueryOrFallback(query),
}

export interface UnifiedSearchOptions {
  backend?: SearchBackend
  /// Asks the facade to set the looser hits apart (`extra_items`), as the desktop panel shows them.
  splitExtra?: boolean
  /// Called when a current keyword answer arrives.
  onKeywordAnswer?(): void
}

export interface UnifiedSearch {
  query: string
  onQueryChange(text: string): void
  /// The search key: the keyword search at once, then the AI and meaning searches.
  onEnter(): void
  clear(): void
  kwResults: SearchResult | null
  aiResults: SearchResult | null
  ragResults: SearchResult | null
  ragError: string | null
  aiLoading: boolean
  ragLoading: boolean
  /// The same state in the shape the result sections read.
  answers: SearchAnswers
}

const NO_RESULTS = { keyword: null, ai: null, semantic: null, aiRunning: false, semanticRunning: false, semanticError: null }

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error))

export function useUnifiedSearch(onError: (error: unknown) => void, options: UnifiedSearchOptions = {}): UnifiedSearch {
  const [answers, setAnswers] = useState<SearchAnswers>({ query: '', ...NO_RESULTS })
  const generation = useRef(0)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const latest = useRef({ answers, onError, options })
  latest.current = { answers, onError, options }

  const update = (patch: Partial<SearchAnswers>) => setAnswers((now) => ({ ...now, ...patch }))
  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current)
    timer.current = null
  }
  const backend = () => latest.current.options.backend ?? DEFAULT_BACKEND
  const split = (): Pick<SearchRequest, 'split_extra'> => (latest.current.options.splitExtra ? { split_extra: true } : {})

  const runKeywordSearch = useCallback((text: string) => {
    const query = text.trim()
    if (!query) return
    const started = ++generation.current
    backend()
      .search({ query, mode: 'keyword', ...split() })
      .then(
        (result) => {
          if (started !== generation.current) return
          update({ keyword: result })
          latest.current.options.onKeywordAnswer?.()
        },
        (error) => {
          if (started === generation.current) latest.current.onError(error)
        },
      )
  }, [])

  const onQueryChange = useCallback(
    (text: string) => {
      cancelTimer()
      // Every keystroke supersedes the searches of the text before it, the AI ones still running included.
      generation.current++
      update({ query: text, ai: null, semantic: null, semanticError: null, aiRunning: false, semanticRunning: false })
      if (!text.trim()) {
        update({ keyword: null })
        return
      }
      timer.current = setTimeout(() => {
        timer.current = null
        runKeywordSearch(text)
      }, TYPING_DELAY_MS)
    },
    [runKeywordSearch],
  )

  const onEnter = useCallback(() => {
    const query = latest.current.answers.query.trim()
    if (!query) return
    cancelTimer()
    runKeywordSearch(query)
    const started = generation.current
    const current = () => started === generation.current
    update({ ai: null, semantic: null, semanticError: null, aiRunning: true, semanticRunning: true })
    const searcher = backend()
    const report = latest.current.onError
    const extra = split()
    void searcher.analyse(query).then((extraction) => {
      if (!current()) return
      searcher
        .search({ query, mode: 'ai_keyword', extraction, ...extra })
        .then((result) => current() && update({ ai: result }), (error) => current() && report(error))
        .finally(() => current() && update({ aiRunning: false }))
      searcher
        .search({ query, mode: 'rag', extraction, n_results: 3, relevance_gate: true, ...extra })
        .then((result) => current() && update({ semantic: result }), (error) => current() && update({ semanticError: messageOf(error) }))
        .finally(() => current() && update({ semanticRunning: false }))
    })
  }, [runKeywordSearch])

  const clear = useCallback(() => {
    cancelTimer()
    generation.current++
    setAnswers({ query: '', ...NO_RESULTS })
  }, [])

  useEffect(() => cancelTimer, [])

  return {
    query: answers.query,
    onQueryChange,
    onEnter,
    clear,
    kwResults: answers.keyword,
    aiResults: answers.ai,
    ragResults: answers.semantic,
    ragError: answers.semanticError,
    aiLoading: answers.aiRunning,
    ragLoading: answers.semanticRunning,
    answers,
  }
}
