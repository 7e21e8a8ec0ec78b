/// The chat's note search: the literal query first, then the question's core nouns, then their
/// translations into the other language, merged into a few results with their linked cards.
import { hasDateFilter, type DateFilter } from '../../data/search/dateFilter'
import {
  mergeImageMatch, searchItemsByImageAnalysis, searchItemsLike, toSearchItem, type ImageMatch, type SearchItem, type SearchRow,
} from '../../data/search/itemSearch'
import { expandRelated } from '../../data/search/relatedCards'
import { chatJson } from '../llmClient'

export const CHAT_MAX_RESULTS = 5
export const CHAT_MAX_RELATED = 4
export const CHAT_LITERAL_CANDIDATE_LIMIT = 40
const MAX_TERMS = 5
const OCCURRENCE_CAP = 100

export const CHAT_SEARCH_TERMS_SYSTEM = [
  '너는 메모 검색을 위해 질문에서 핵심 검색어를 뽑는다.',
  '질문 안에 붙어서 나오는 핵심 명사나 명사구를 최대 5개 뽑고, 각각을 다른 언어로 하나씩 번역하라(한국어는 영어로, 영어는 한국어로).',
  'source는 사용자가 쓴 문자열을 글자와 띄어쓰기까지 그대로 복사해야 한다',
  '오타를 고치거나 동의어·관련어·상위어를 만들지 마라. 번역이 필요 없는 숫자와 기호는 빼라.',
  '다음 JSON 객체 하나로만 답하라: {"pairs":[{"source":"회의록","translation":"meeting notes"}]}',
].join('\n')

export interface ChatSearchTerms {
  core: string[]
  translations: string[]
}

export interface LiteralCandidate {
  id: number
  row: SearchRow
  term: string
  titleMatches: number
  textMatches: number
  imageMatches: number
  folderMatches: number
  matchedTerms: number
  occurrences: number
}

export interface ChatSearchResult {
  query: string
  keywords: string[]
  items: SearchItem[]
  related: SearchItem[]
  matchedRows: SearchRow[]
  sources: Map<number, 'translation'>
  exact: Set<number>
  folderMatches: Set<number>
  imageMatches: Map<number, ImageMatch>
}

const HANGUL = /[\uAC00-\uD7A3]/
const LATIN = /[A-Za-z]/

function pushDistinct(list: string[], value: string): void {
  const key = value.trim().toLowerCase()
  if (list.length < MAX_TERMS && !list.some((entry) => entry.trim().toLowerCase() === key)) list.push(value.trim())
}

/// Keeps pairs whose source stands in the query; a translation counts only in the other script.
export function normalizeChatSearchTerms(raw: unknown, query: string): ChatSearchTerms {
  const terms: ChatSearchTerms = { core: [], translations: [] }
  const pairs = (raw as { pairs?: unknown } | null)?.pairs
  if (!Array.isArray(pairs)) return terms
  const lowerQuery = query.toLowerCase()
  for (const pair of pairs) {
    if (typeof pair !== 'object' || pair === null) continue
    const source = String((pair as { source?: unknown }).source ?? '').trim()
    if (!source || !lowerQuery.includes(source.toLowerCase())) continue
    pushDistinct(terms.core, source)
    const translation = String((pair as { translation?: unknown }).translation ?? '').trim()
    if (!translation || translation.toLowerCase() === source.toLowerCase()) continue
    const opposite = HANGUL.test(source) ? LATIN.test(translation) : LATIN.test(source) && HANGUL.test(translation)
    if (opposite) pushDistinct(terms.translations, translation)
  }
  return terms
}

/// The question's core terms and their translations; empty lists for any failure.
export async function extractChatSearchTerms(query: string): Promise<ChatSearchTerms> {
  try {
    return normalizeChatSearchTerms(await chatJson(CHAT_SEARCH_TERMS_SYSTEM, query, 300), query)
  } catch {
    return { core: [], translations: [] }
  }
}

function countIn(text: string, term: string): number {
  const hay = text.toLowerCase()
  const needle = term.toLowerCase()
  if (!needle) return 0
  let count = 0
  for (let at = hay.indexOf(needle); at >= 0 && count < OCCURRENCE_CAP; at = hay.indexOf(needle, at + needle.length)) count++
  return count
}

function distinctTerms(terms: string[]): string[] {
  const kept: string[] = []
  for (const term of terms) {
    const trimmed = term.trim()
    if (trimmed && !kept.some((entry) => entry.toLowerCase() === trimmed.toLowerCase())) kept.push(trimmed)
  }
  return kept
}

/// Cards holding any of the terms literally, best first: title hits, text hits, image, folder and
/// term counts, then recency.
export async function searchChatLiteralGroup(
  terms: string[],
  filter: DateFilter | null,
  excludeIds: Set<number>,
  withImages = false,
): Promise<LiteralCandidate[]> {
  const found = new Map<number, LiteralCandidate>()
  const distinct = distinctTerms(terms)
  for (const term of distinct) {
    for (const row of await searchItemsLike(term, CHAT_LITERAL_CANDIDATE_LIMIT, filter, true)) {
      if (excludeIds.has(row.id)) continue
      const inTitle = countIn(row.title, term)
      const inContent = countIn(row.content, term)
      const inFolder = countIn(row.project_name, term)
      const known = found.get(row.id)
      const entry = known ?? { id: row.id, row, term, titleMatches: 0, textMatches: 0, imageMatches: 0, folderMatches: 0, matchedTerms: 0, occurrences: 0 }
      entry.titleMatches += inTitle > 0 ? 1 : 0
      entry.textMatches += inTitle > 0 || inContent > 0 ? 1 : 0
      entry.folderMatches += inFolder > 0 ? 1 : 0
      entry.matchedTerms += 1
      entry.occurrences += inTitle + inContent + inFolder
      if (known && inTitle > 0 && countIn(known.row.title, known.term) === 0) known.term = term
      found.set(row.id, entry)
    }
  }
  if (withImages) {
    for (const term of distinct) {
      for (const row of await searchItemsByImageAnalysis(term, CHAT_LITERAL_CANDIDATE_LIMIT, filter)) {
        if (excludeIds.has(row.id)) continue
        const occurrences = [...(row.imageMatch?.descriptions ?? []), ...(row.imageMatch?.texts ?? [])].reduce((sum, part) => sum + countIn(part, term), 0)
        const known = found.get(row.id)
        if (known) {
          known.imageMatches += 1
          known.occurrences += occurrences
          known.row = { ...known.row, imageMatch: mergeImageMatch(known.row.imageMatch, row.imageMatch) }
        } else {
          found.set(row.id, { id: row.id, row, term, titleMatches: 0, textMatches: 0, imageMatches: 1, folderMatches: 0, matchedTerms: 1, occurrences })
        }
      }
    }
  }
  return [...found.values()].sort(
    (a, b) =>
      b.titleMatches - a.titleMatches ||
      b.textMatches - a.textMatches ||
      b.imageMatches - a.imageMatches ||
      b.folderMatches - a.folderMatches ||
      b.matchedTerms - a.matchedTerms ||
      b.occurrences - a.occurrences ||
      (a.row.updated_at < b.row.updated_at ? 1 : a.row.updated_at > b.row.updated_at ? -1 : 0),
  )
}

/// The groups' candidates in order, each card once, at most `limit`.
export function mergeChatCandidates(groups: LiteralCandidate[][], limit = CHAT_MAX_RESULTS): LiteralCandidate[] {
  const merged: LiteralCandidate[] = []
  const taken = new Set<number>()
  for (const candidate of groups.flat()) {
    if (merged.length >= limit) break
    if (taken.has(candidate.id)) continue
    taken.add(candidate.id)
    merged.push(candidate)
  }
  return merged
}

function emptyResult(query: string): ChatSearchResult {
  return { query, keywords: [], items: [], related: [], matchedRows: [], sources: new Map(), exact: new Set(), folderMatches: new Set(), imageMatches: new Map() }
}

export async function runChatSearch(query: string, filter: DateFilter | null, options: { excludeIds?: Iterable<number> } = {}): Promise<ChatSearchResult> {
  const active = filter && hasDateFilter(filter) ? filter : null
  const trimmed = query.trim()
  if (!trimmed && !active) return emptyResult(trimmed)
  const exclude = new Set(options.excludeIds ?? [])
  const terms = trimmed ? await extractChatSearchTerms(trimmed) : { core: [], translations: [] }
  const queryGroup = trimmed
    ? await searchChatLiteralGroup([trimmed], active, exclude, true)
    : (await searchItemsLike('', CHAT_LITERAL_CANDIDATE_LIMIT, active))
        .filter((row) => !exclude.has(row.id))
        .map((row) => ({ id: row.id, row, term: '', titleMatches: 0, textMatches: 0, imageMatches: 0, folderMatches: 0, matchedTerms: 0, occurrences: 0 }))
  const coreTerms = terms.core.filter((term) => term.toLowerCase() !== trimmed.toLowerCase())
  const coreGroup = await searchChatLiteralGroup(coreTerms, active, exclude)
  const translationGroup = await searchChatLiteralGroup(terms.translations, active, exclude)
  const merged = mergeChatCandidates([queryGroup, coreGroup, translationGroup])
  const inQuery = new Map(queryGroup.map((candidate) => [candidate.id, candidate]))
  const inCore = new Set(coreGroup.map((candidate) => candidate.id))
  const rows = merged.map((candidate) => candidate.row)
  const result = emptyResult(trimmed)
  result.items = merged.map((candidate) => toSearchItem(candidate.row, candidate.term))
  result.matchedRows = rows
  result.related = await expandRelated(rows, CHAT_MAX_RELATED)
  result.keywords = [...terms.core, ...terms.translations]
  for (const candidate of merged) {
    if (!inQuery.has(candidate.id) && !inCore.has(candidate.id)) result.sources.set(candidate.id, 'translation')
    if ((inQuery.get(candidate.id)?.textMatches ?? 0) > 0) result.exact.add(candidate.id)
    if (candidate.folderMatches > 0) result.folderMatches.add(candidate.id)
    if (candidate.row.imageMatch) result.imageMatches.set(candidate.id, candidate.row.imageMatch)
  }
  return result
}
