/// The facade's search: one request, three modes. "keyword" (the default) ranks literal and
/// sub-word hits, "ai_keyword" searches the AI's keywords, "rag" joins meaning and fuzzy matches.
import { searchAssistant, semanticSearch } from '../ports/searchServices'
import { hasDateFilter, matchesDateFilter, type DateFilter } from '../search/dateFilter'
import { searchFoldersByName } from '../search/folderSearch'
import {
  isFolderInfoSearchRow, mergeImageMatch, searchItemsByImageAnalysis, searchItemsFuzzy, searchItemsLike, searchItemsRanked,
  toSearchItem, type SearchItem, type SearchRow,
} from '../search/itemSearch'
import { expandRelated } from '../search/relatedCards'
import { extractionFromRegex, partitionKeywords, type SearchExtraction } from '../search/searchExtraction'

export interface SearchRequest {
  query: string
  mode?: string
  /// The analysis of the query (keywords, cleaned text, date filter), when the caller has one.
  extraction?: SearchExtraction
  n_results?: number
  relevance_gate?: boolean
  split_extra?: boolean
}

export interface SearchResult {
  folders: { id: number; name: string }[]
  items: SearchItem[]
  semantic_items: SearchItem[]
  keywords: string[]
  related_items: SearchItem[]
  extra_items?: SearchItem[]
  extra_keywords?: string[]
  date_start: string | null
  date_end: string | null
  date_filter: DateFilter | null
}

const LIST_LIMIT = 30

type Found = { row: SearchRow; term: string }
type Lists = Pick<SearchResult, 'folders' | 'items' | 'semantic_items' | 'keywords' | 'related_items' | 'extra_items' | 'extra_keywords'>

export async function searchProjectItems(request: SearchRequest): Promise<SearchResult> {
  const query = (request.query ?? '').trim()
  const extraction = request.extraction ?? extractionFromRegex(query)
  const dated = hasDateFilter(extraction.filter)
  const filter = dated ? extraction.filter : null
  const searchText = dated ? extraction.cleaned.trim() : query
  const lists =
    request.mode === 'rag' ? await searchByMeaning(request, query, searchText || query, filter)
    : request.mode === 'ai_keyword' ? await searchByKeywords(request, query, searchText, filter)
    : await searchRanked(request, searchText, filter)
  return {
    ...lists,
    date_start: extraction.filter.dateStart,
    date_end: extraction.filter.dateEnd,
    date_filter: filter,
  }
}

async function searchRanked(request: SearchRequest, text: string, filter: DateFilter | null): Promise<Lists> {
  const [hits, folders] = await Promise.all([searchItemsRanked(text, LIST_LIMIT, filter), searchFoldersByName(text)])
  const asItem = (hit: (typeof hits)[number]) => toSearchItem(hit.row, hit.term)
  const split = request.split_extra === true
  return {
    folders,
    items: (split ? hits.filter((hit) => hit.rank === -1) : hits).map(asItem),
    ...(split ? { extra_items: hits.filter((hit) => hit.rank !== -1).map(asItem) } : {}),
    semantic_items: [],
    keywords: [],
    related_items: await expandRelated(hits.map((hit) => hit.row)),
  }
}

async function searchByKeywords(request: SearchRequest, query: string, text: string, filter: DateFilter | null): Promise<Lists> {
  const keywords = request.extraction ? request.extraction.keywords : text ? await searchAssistant.current.extractKeywords(text) : []
  const split = request.split_extra === true
  const { core, extra } = split ? partitionKeywords(query, keywords) : { core: keywords, extra: [] }
  const main = new Map<number, Found>()
  const extras = new Map<number, Found>()
  for (const [keywordList, target] of [[core, main], [extra, extras]] as const) {
    for (const keyword of keywordList) {
      for (const row of await searchItemsLike(keyword, LIST_LIMIT, filter)) {
        if (!main.has(row.id) && !extras.has(row.id)) target.set(row.id, { row, term: keyword })
      }
    }
  }
  if (text) {
    for (const row of await searchItemsByImageAnalysis(text, LIST_LIMIT, filter)) {
      const known = main.get(row.id) ?? extras.get(row.id)
      extras.delete(row.id)
      const merged = known ? { ...known.row, imageMatch: mergeImageMatch(known.row.imageMatch, row.imageMatch) } : row
      main.set(row.id, { row: merged, term: text })
    }
  }
  if (keywords.length === 0 && filter) {
    for (const row of await searchItemsLike('', LIST_LIMIT, filter)) if (!main.has(row.id)) main.set(row.id, { row, term: '' })
  }
  const asItems = (found: Map<number, Found>) => [...found.values()].map(({ row, term }) => toSearchItem(row, term))
  return {
    folders: [],
    items: asItems(main),
    ...(split ? { extra_items: asItems(extras), extra_keywords: extra } : {}),
    semantic_items: [],
    keywords,
    related_items: await expandRelated([...main.values(), ...extras.values()].map((found) => found.row)),
  }
}

type MeaningEntry = Found & { score: number; source: 'semantic' | 'fuzzy' }

async function searchByMeaning(request: SearchRequest, query: string, text: string, filter: DateFilter | null): Promise<Lists> {
  const wanted = request.n_results ?? 10
  const semantic = (async () => {
    const hits = await semanticSearch.current.searchItemsSemantic(text, wanted * (filter ? 5 : 2))
    return hits.filter((hit) => !isFolderInfoSearchRow(hit) && matchesDateFilter(hit, filter)).slice(0, wanted)
  })()
  const fuzzyTerms = request.extraction?.keywords.length ? request.extraction.keywords : [text]
  const [semanticOutcome, fuzzy] = await Promise.all([
    semantic.then((hits) => ({ hits, error: null }), (error: unknown) => ({ hits: [], error })),
    searchItemsFuzzy(fuzzyTerms, filter),
  ])
  const entries = new Map<number, MeaningEntry>()
  for (const { score, ...row } of semanticOutcome.hits) entries.set(row.id, { row, term: text, score, source: 'semantic' })
  for (const hit of fuzzy) {
    const known = entries.get(hit.row.id)
    if (!known) entries.set(hit.row.id, { ...hit, source: 'fuzzy' })
    else if (hit.score > known.score) entries.set(hit.row.id, { ...hit, source: known.source })
  }
  if (entries.size === 0 && semanticOutcome.error) throw semanticOutcome.error
  let ranked = [...entries.values()].sort((a, b) => b.score - a.score)
  if (request.relevance_gate) {
    ranked = ranked.slice(0, request.n_results ?? 3)
    const judged = await searchAssistant.current.judgeSearchRelevance(
      query,
      ranked.map(({ row }) => ({ id: row.id, title: row.title, content: row.content })),
    )
    if (judged) ranked = ranked.filter(({ row }) => judged.get(row.id) !== false)
  }
  const asItem = (entry: MeaningEntry) => ({ ...toSearchItem(entry.row, entry.term), score: entry.score })
  const split = request.split_extra === true
  return {
    folders: [],
    items: [],
    semantic_items: (split ? ranked.filter((entry) => entry.source === 'semantic') : ranked).map(asItem),
    ...(split ? { extra_items: ranked.filter((entry) => entry.source !== 'semantic').map(asItem) } : {}),
    keywords: [],
    related_items: await expandRelated(ranked.map((entry) => entry.row)),
  }
}
