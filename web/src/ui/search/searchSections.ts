/// What the result panel shows, section by section, from the three answers of one search: each
/// card once, in the first section that has it.
import type { SearchResult } from '../../data/api'
import { describeDateFilter, type DateFilter } from '../../data/search/dateFilter'
import type { SearchItem } from '../../data/search/itemSearch'
import { buildSearchTerms } from '../../data/search/searchTerms'

export interface SearchAnswers {
  query: string
  keyword: SearchResult | null
  ai: SearchResult | null
  semantic: SearchResult | null
  aiRunning: boolean
  semanticRunning: boolean
  semanticError: string | null
}

export interface SearchSections {
  dateLine: string | null
  folders: { id: number; name: string }[]
  keywords: { shown: boolean; running: boolean; chips: string[]; rows: SearchItem[] }
  /// "키워드 일치 없음", with the Enter hint while no AI search ran; null when there are hits.
  noMatch: string | null
  noAiKeywords: boolean
  similar: { shown: boolean; running: boolean; error: string | null; rows: SearchItem[]; empty: boolean }
  extra: { shown: boolean; running: boolean; chips: string[]; rows: SearchItem[] }
  linked: SearchItem[]
}

/// Whether the panel has anything to show: an answer, or a search running.
export function hasSearchContent(answers: SearchAnswers): boolean {
  return Boolean(answers.keyword || answers.ai || answers.semantic || answers.aiRunning || answers.semanticRunning)
}

/// The query's terms and sub-words with the AI's keywords, each once.
export function highlightTerms(answers: SearchAnswers): string[] {
  const terms = buildSearchTerms(answers.query)
  return [...new Set([...terms.primary, ...terms.grams, ...(answers.ai?.keywords ?? [])])]
}

function appendNew(target: SearchItem[], rows: SearchItem[] | undefined, taken: Set<number>): void {
  for (const row of rows ?? []) {
    if (taken.has(row.id)) continue
    taken.add(row.id)
    target.push(row)
  }
}

export function buildSearchSections(answers: SearchAnswers): SearchSections {
  const { keyword, ai, semantic } = answers
  const results = [keyword, ai, semantic].filter((result): result is SearchResult => result !== null)
  const dated = results.find((result) => result.date_filter)
  const folders = keyword?.folders ?? []

  const keywordRows: SearchItem[] = []
  const keywordIds = new Set<number>()
  appendNew(keywordRows, keyword?.items, keywordIds)
  appendNew(keywordRows, ai?.items, keywordIds)
  const extraKeywords = ai?.extra_keywords ?? []
  const coreKeywords = (ai?.keywords ?? []).filter((word) => !extraKeywords.includes(word))

  const similarIds = new Set(keywordIds)
  const similarRows: SearchItem[] = []
  appendNew(similarRows, semantic?.semantic_items, similarIds)

  const extraRows: SearchItem[] = []
  const extraIds = new Set(similarIds)
  for (const result of results) appendNew(extraRows, result.extra_items, extraIds)

  const shownAnywhere = new Set<number>()
  for (const result of results) {
    for (const row of [...result.items, ...result.semantic_items, ...(result.extra_items ?? [])]) shownAnywhere.add(row.id)
  }
  const linked: SearchItem[] = []
  for (const result of results) appendNew(linked, result.related_items, shownAnywhere)

  const enterSearched = Boolean(ai || semantic || answers.semanticError || answers.aiRunning || answers.semanticRunning)
  return {
    dateLine: dated ? `${describeDateFilter(dated.date_filter as DateFilter)} 기준 검색` : null,
    folders,
    keywords: {
      shown: keywordRows.length > 0 || answers.aiRunning || coreKeywords.length > 0,
      running: answers.aiRunning,
      chips: coreKeywords,
      rows: keywordRows,
    },
    noMatch: keyword && folders.length === 0 && keywordRows.length === 0 ? '키워드 일치 없음' + (enterSearched ? '' : ' — Enter로 AI 검색') : null,
    noAiKeywords: ai !== null && ai.keywords.length === 0,
    similar: {
      shown: answers.semanticRunning || semantic !== null || answers.semanticError !== null,
      running: answers.semanticRunning,
      error: answers.semanticError,
      rows: similarRows,
      empty: semantic !== null && similarRows.length === 0 && answers.semanticError === null,
    },
    extra: {
      shown: extraRows.length > 0 || extraKeywords.length > 0,
      running: answers.aiRunning || answers.semanticRunning,
      chips: extraKeywords,
      rows: extraRows,
    },
    linked,
  }
}
