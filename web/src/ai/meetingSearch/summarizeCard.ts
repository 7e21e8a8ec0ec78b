/// One search card from a keyword's web results: the AI's one-line summary with its sources, or a
/// card made from the first result when the AI fails.
import type { CardSource, MeetingCard } from '../../data/ports/assistantServices'
import { chatJsonDetailed } from '../llmClient'
import { formatResultsForLlm, frameWebResults, type WebResult } from '../web/webSearch'
import type { KeywordCandidate } from './candidatePicking'
import { SUMMARY_SYSTEM } from './keywordPrompts'

const SUMMARY_MAX = 100
const SUMMARY_MAX_TOKENS = 600
export const NOT_AN_OBJECT = '응답이 JSON 객체가 아닙니다'

const asSources = (results: readonly WebResult[], limit: number): CardSource[] =>
  results.slice(0, limit).map((result) => ({ title: result.title, url: result.url }))

/// The answer's sources that have an address, trimmed, at most `limit`; without any, the results'.
export function pickSources(answered: unknown, results: readonly WebResult[], limit: number): CardSource[] {
  const picked: CardSource[] = []
  for (const entry of Array.isArray(answered) ? answered : []) {
    if (typeof entry !== 'object' || entry === null) continue
    const { title, url } = entry as Record<string, unknown>
    const address = typeof url === 'string' ? url.trim() : ''
    if (!address) continue
    picked.push({ title: typeof title === 'string' ? title.trim() : '', url: address })
    if (picked.length === limit) break
  }
  return picked.length > 0 ? picked : asSources(results, limit)
}

const objectOf = (data: unknown): Record<string, unknown> | null =>
  typeof data === 'object' && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : null

/// Always a card; `error` tells why it is the fallback one.
export async function summarizeCard(candidate: KeywordCandidate, results: readonly WebResult[]): Promise<{ card: MeetingCard; error: string | null }> {
  const fallback: MeetingCard = {
    kind: 'word',
    keyword: candidate.keyword,
    title: candidate.keyword,
    summary: (results[0]?.description ?? '').slice(0, SUMMARY_MAX),
    sources: asSources(results, 3),
    query: candidate.query,
  }
  const user = `[키워드]\n${candidate.keyword}\n\n[웹 검색 결과]\n${frameWebResults(formatResultsForLlm(results))}\n\n위 결과를 요약해 JSON 객체로 답해줘.`
  const answer = await chatJsonDetailed(SUMMARY_SYSTEM, user, SUMMARY_MAX_TOKENS)
  if (answer.error !== null) return { card: fallback, error: answer.error }
  const fields = objectOf(answer.data)
  if (!fields) return { card: fallback, error: NOT_AN_OBJECT }
  const summary = typeof fields.summary === 'string' ? fields.summary.trim() : ''
  if (!summary) return { card: fallback, error: null }
  const title = typeof fields.title === 'string' && fields.title.trim() ? fields.title.trim() : candidate.keyword
  return { card: { ...fallback, title, summary, sources: pickSources(fields.sources, results, 3) }, error: null }
}
