/// One live search of a memo: the passage at the cursor, the keywords worth looking up, a web
/// search for each (started 1.1 s apart) and a summarised card handed over as soon as it is ready.
import type { MeetingCard, MeetingProgress, MeetingSearchInput, MeetingSearchResult } from '../../data/ports/assistantServices'
import { stripImageMarkdown } from '../../data/search/imageMarkdown'
import { isAiConfigured } from '../aiConfig'
import { resolveSearchConfig, searchWeb, type SearchConfig } from '../web/webSearch'
import { pickSearchCandidates, type KeywordCandidate } from './candidatePicking'
import { extractCardKeywords, quotedKeywords } from './cardKeywords'
import { sliceCursorWindow } from './cursorWindow'
import { SENSITIVITY_PROFILES } from './keywordPrompts'
import { summarizeCard } from './summarizeCard'

export const SEARCH_STAGGER_MS = 1100
const RESULTS_PER_SEARCH = 5
export const AI_MISSING = 'AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요.'
export const NOTHING_TO_SEARCH = 'gemma4 판단: 검색할 키워드가 없습니다'

/// The search configuration when both web search and AI can run, else the reason they cannot.
export async function resolveRunnable(): Promise<{ cfg: SearchConfig; error: null } | { cfg: null; error: string }> {
  const { cfg, error } = await resolveSearchConfig()
  if (!cfg) return { cfg: null, error: error ?? '' }
  if (!(await isAiConfigured())) return { cfg: null, error: AI_MISSING }
  return { cfg, error: null }
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

const emptyResult = (error: string | null, errors: string[] = []): MeetingSearchResult => ({ cards: [], searched_keywords: [], error, errors })

/// Runs one search of the memo; partial failures land in `errors` and never stop the other searches.
export async function runMeetingSearch(
  input: MeetingSearchInput,
  onCard: (card: MeetingCard) => void = () => undefined,
  onProgress: (event: MeetingProgress) => void = () => undefined,
): Promise<MeetingSearchResult> {
  const runnable = await resolveRunnable()
  if (!runnable.cfg) {
    onProgress({ stage: 'done', note: null })
    return emptyResult(runnable.error)
  }
  const { cfg } = runnable
  const excerpt =
    input.cursor === null ? input.content.trim() : stripImageMarkdown(sliceCursorWindow(input.content, input.cursor, cfg.range)).trim()
  if (!excerpt) {
    onProgress({ stage: 'done', note: null })
    return emptyResult(null)
  }

  const errors: string[] = []
  onProgress({ stage: 'llm', excerpt })
  const extracted = await extractCardKeywords(SENSITIVITY_PROFILES[cfg.sensitivity], excerpt)
  if (extracted.error !== null) errors.push(`gemma4 키워드 판단 실패: ${extracted.error}`)
  const picked = pickSearchCandidates([...quotedKeywords(input.content), ...extracted.candidates], input.shown_keywords)
  if (picked.length === 0) {
    onProgress({ stage: 'done', note: errors.length === 0 ? NOTHING_TO_SEARCH : null })
    return emptyResult(null, [...new Set(errors)])
  }

  onProgress({ stage: 'search', keywords: picked.map((candidate) => candidate.keyword) })
  // Each search's failures in its own slot, so that they read in the order of the keywords, not of arrival.
  const searchErrors: string[][] = picked.map(() => [])
  const searchOne = async (candidate: KeywordCandidate, index: number): Promise<MeetingCard | null> => {
    if (index > 0) await wait(index * SEARCH_STAGGER_MS)
    const { results, error } = await searchWeb(cfg, candidate.query, RESULTS_PER_SEARCH)
    if (error) {
      searchErrors[index].push(`웹검색 실패: ${error}`)
      return null
    }
    if (results.length === 0) return null
    const summary = await summarizeCard(candidate, results)
    if (summary.error !== null) searchErrors[index].push(`gemma4 요약 실패('${candidate.keyword}'): ${summary.error}`)
    onCard(summary.card)
    return summary.card
  }
  const cards = (await Promise.all(picked.map(searchOne))).filter((card): card is MeetingCard => card !== null)
  onProgress({ stage: 'done', note: null })
  errors.push(...searchErrors.flat())
  return { cards, searched_keywords: cards.map((card) => card.keyword), error: null, errors: [...new Set(errors)] }
}
