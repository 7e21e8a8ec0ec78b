/// The keywords of one run: what the AI finds worth looking up in the excerpt, and the words the
/// user put in single quotes.
import { chatJsonDetailed } from '../llmClient'
import type { KeywordCandidate } from './candidatePicking'
import type { SensitivityProfile } from './keywordPrompts'

export const NOT_A_LIST = '응답이 JSON 배열이 아닙니다'

// A quote opens after white space or at a line start and closes before white space, punctuation
// or a line end, so apostrophes inside words ("don't", "it's") never start a search.
const QUOTED_RE = /(?<=^|\s)'([^'\n]{1,60})'(?=$|[\s\p{P}])/gmu

/// The AI's candidates for the excerpt, best first, within the profile's confidence and count.
export async function extractCardKeywords(profile: SensitivityProfile, excerpt: string): Promise<{ candidates: KeywordCandidate[]; error: string | null }> {
  const user = `[사용자 메모 발췌 텍스트]\n${excerpt}\n\n지금 검색할 가치가 있는 단어를 JSON 배열로 뽑아줘.`
  const answer = await chatJsonDetailed(profile.system, user, profile.maxTokens)
  if (answer.error !== null) return { candidates: [], error: answer.error }
  if (!Array.isArray(answer.data)) return { candidates: [], error: NOT_A_LIST }
  const candidates: KeywordCandidate[] = []
  for (const entry of answer.data as unknown[]) {
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) continue
    const fields = entry as Record<string, unknown>
    const keyword = typeof fields.keyword === 'string' ? fields.keyword.trim() : ''
    const query = typeof fields.query === 'string' && fields.query.trim() ? fields.query.trim() : keyword
    if (!keyword || !query) continue
    const confidence = typeof fields.confidence === 'number' && Number.isFinite(fields.confidence) ? fields.confidence : 0
    if (confidence < profile.minConfidence) continue
    candidates.push({ kind: 'word', keyword, query, confidence })
  }
  candidates.sort((a, b) => b.confidence - a.confidence)
  return { candidates: candidates.slice(0, profile.maxCandidates), error: null }
}

/// Every quoted word of the text, as a candidate that is searched whatever the AI says.
export function quotedKeywords(text: string): KeywordCandidate[] {
  const found: KeywordCandidate[] = []
  for (const match of text.matchAll(QUOTED_RE)) {
    const keyword = match[1].trim()
    if (keyword) found.push({ kind: 'word', keyword, query: keyword, confidence: 1, forced: true })
  }
  return found
}
