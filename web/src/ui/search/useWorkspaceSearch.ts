/// The workspace search's state: typing runs a keyword search 300 ms later; Enter adds the AI
/// keyword search and the search by meaning, sharing one analysis of the query. Every answer
/// carries the generation it started with and is dropped once the counter has moved on.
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

const DEFAULT_BACKEND: SearchBackend = { search: api.searchProjectItems, analyse: extractSearchQueryOrFallback }

export interface WorkspaceSearch {
  answers: SearchAnswers
  panelOpen: boolean
  overlayOpen: boolean
  type(text: string): void
  submit(): void
  clear(): void
  openPanel(): void
  closePanel(): void
  openOverlay(): void
  /// Closes the panel and the overlay, as opening a result does.
  closeAll(): void
  closeOverlay(): void
}

const NO_RESULTS = { keyword: null, ai: null, semantic: null, aiRunning: false, semanticRunning: false, semanticError: null }

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error))

export function useWorkspaceSearch(showError: (error: unknown) => void, backend: SearchBackend = DEFAULT_BACKEND): WorkspaceSearch {
  const [answers, setAnswers] = useState<SearchAnswers>({ query: '', ...NO_RESULTS })
  const [panelOpen, setPanelOpen] = useState(false)
  const [overlayOpen, setOverlayOpen] = useState(false)
  const generation = useRef(0)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const latest = useRef({ answers, showError, backend })
  latest.current = { answers, showError, backend }

  const update = (patch: Partial<SearchAnswers>) => setAnswers((now) => ({ ...now, ...patch }))
  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current)
    timer.current = null
  }

  const runKeywordSearch = useCallback((text: string) => {
    const query = text.trim()
    if (!query) return
    const started = ++generation.current
    latest.current.backend.search({ query, mode: 'keyword', split_extra: true }).then(
      (result) => {
        if (started !== generation.current) return
        update({ keyword: result })
        setPanelOpen(true)
      },
      (error) => {
        if (started === generation.current) latest.current.showError(error)
      },
    )
  }, [])

  const type = useCallback(
    (text: string) => {
      cancelTimer()
      update({ query: text, ai: null, semantic: null, semanticError: null, aiRunning: false, semanticRunning: false })
      if (!text.trim()) {
        generation.current++
        setPanelOpen(false)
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

  const submit = useCallback(() => {
    const query = latest.current.answers.query.trim()
    if (!query) return
    cancelTimer()
    runKeywordSearch(query)
    const started = generation.current
    const current = () => started === generation.current
    update({ ai: null, semantic: null, semanticError: null, aiRunning: true, semanticRunning: true })
    setPanelOpen(true)
    const { backend: searcher, showError: toast } = latest.current
    void searcher.analyse(query).then((extraction) => {
      if (!current()) return
      searcher
        .search({ query, mode: 'ai_keyword', extraction, split_extra: true })
        .then((result) => current() && update({ ai: result }), (error) => current() && toast(error))
        .finally(() => current() && update({ aiRunning: false }))
      searcher
        .search({ query, mode: 'rag', extraction, n_results: 3, relevance_gate: true, split_extra: true })
        .then((result) => current() && update({ semantic: result }), (error) => current() && update({ semanticError: messageOf(error) }))
        .finally(() => current() && update({ semanticRunning: false }))
    })
  }, [runKeywordSearch])

  const clear = useCallback(() => {
    cancelTimer()
    generation.current++
    setPanelOpen(false)
    setAnswers({ query: '', ...NO_RESULTS })
  }, [])

  useEffect(() => cancelTimer, [])

  return {
    answers,
    panelOpen,
    overlayOpen,
    type,
    submit,
    clear,
    openPanel: useCallback(() => {
      const now = latest.current.answers
      if (now.keyword && now.query.trim()) setPanelOpen(true)
    }, []),
    closePanel: useCallback(() => setPanelOpen(false), []),
    openOverlay: useCallback(() => setOverlayOpen(true), []),
    closeOverlay: useCallback(() => setOverlayOpen(false), []),
    closeAll: useCallback(() => {
      setPanelOpen(false)
      setOverlayOpen(false)
    }, []),
  }
}
