/// The AI reading of a search query: keywords with translations and a full date, hour and weekday
/// filter, with the local date parser as the fallback that never fails.
import { extractionFromRegex, mergeRegexDateFallback, normalizeKeywordList, normalizeSearchExtraction, type SearchExtraction } from '../../data/search/searchExtraction'
import { chatJson, chatJsonDetailed, NOT_JSON_ERROR } from '../llmClient'
import { buildSearchExtractSystem, JSON_ONLY_RETRY, KEYWORD_SYSTEM } from './searchPrompts'

const EXTRACT_MAX_TOKENS = 400
const KEYWORD_MAX_TOKENS = 200

/// The AI's extraction, or null when there is no AI or no usable answer; a prose answer is asked
/// again once with a stricter prompt.
export async function extractSearchQuery(query: string, now: Date = new Date()): Promise<SearchExtraction | null> {
  const system = buildSearchExtractSystem(now)
  let answer = await chatJsonDetailed(system, query, EXTRACT_MAX_TOKENS)
  if (answer.data === null && answer.error === NOT_JSON_ERROR) {
    answer = await chatJsonDetailed(`${system}\n\n${JSON_ONLY_RETRY}`, query, EXTRACT_MAX_TOKENS)
  }
  return answer.data === null ? null : normalizeSearchExtraction(answer.data, query)
}

/// The AI's extraction with the local dates where it found none, or the local parser's alone.
export async function extractSearchQueryOrFallback(query: string): Promise<SearchExtraction> {
  try {
    const extraction = await extractSearchQuery(query)
    if (extraction) return mergeRegexDateFallback(extraction, query)
  } catch (error) {
    console.warn('[search] query analysis failed:', error)
  }
  return extractionFromRegex(query)
}

/// At most 10 keywords of a question, translations included; [] when the AI gives none.
export async function extractKeywords(text: string): Promise<string[]> {
  return normalizeKeywordList(await chatJson(KEYWORD_SYSTEM, text, KEYWORD_MAX_TOKENS), text)
}
