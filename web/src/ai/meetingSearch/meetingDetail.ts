/// The detailed explanation of one search card: its web results with the text of their pages,
/// explained by the AI in five to ten sentences.
import type { MeetingDetail } from '../../data/ports/assistantServices'
import { chatJson } from '../llmClient'
import { isLocalNetworkAddress } from '../web/fetchAddress'
import { fetchPageText } from '../web/pageText'
import { frameWebResults, searchWeb, type WebResult } from '../web/webSearch'
import { resolveRunnable } from './meetingSearch'
import { DETAIL_SYSTEM } from './keywordPrompts'
import { pickSources } from './summarizeCard'

export const DETAIL_RESULT_COUNT = 5
export const PAGE_EXCERPT_CHARS = 2500
const DETAIL_MAX_TOKENS = 1200
export const NO_RESULTS = '검색 결과가 없습니다. 잠시 후 다시 시도해 주세요.'

// Result addresses come from the web: pages on this machine or the local network are never read.
const isReadable = (url: string) => /^https?:\/\//i.test(url) && !isLocalNetworkAddress(url)

async function pageExcerpt(url: string): Promise<string | null> {
  if (!isReadable(url)) return null
  const page = await fetchPageText(url, { maxChars: PAGE_EXCERPT_CHARS, allowRedirect: (next) => !isLocalNetworkAddress(next) })
  return page.ok ? page.text : null
}

function detailContext(results: readonly WebResult[], excerpts: readonly (string | null)[]): string {
  return results
    .map((result, index) => {
      const lines = [`[${index + 1}] ${result.title}`, result.description, `링크: ${result.url}`]
      if (excerpts[index]) lines.push(`본문 발췌: ${excerpts[index]}`)
      return lines.join('\n')
    })
    .join('\n\n')
}

/// Never throws: a missing configuration or a failed search comes back in `error`.
export async function runMeetingSearchDetail(keyword: string, query: string): Promise<MeetingDetail> {
  const failed = (error: string): MeetingDetail => ({ title: keyword, summary: '', sources: [], error })
  const runnable = await resolveRunnable()
  if (!runnable.cfg) return failed(runnable.error)
  const { results, error } = await searchWeb(runnable.cfg, query.trim() || keyword, DETAIL_RESULT_COUNT)
  if (error) return failed(`웹검색 실패: ${error}`)
  if (results.length === 0) return failed(NO_RESULTS)
  const excerpts = await Promise.all(results.map((result) => pageExcerpt(result.url)))
  const user = `[키워드]\n${keyword}\n\n[웹 검색 결과]\n${frameWebResults(detailContext(results, excerpts))}\n\n위 결과를 바탕으로 키워드를 상세히 설명하는 JSON 객체로 답해줘.`
  const answer = await chatJson(DETAIL_SYSTEM, user, DETAIL_MAX_TOKENS)
  const fields = typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? (answer as Record<string, unknown>) : null
  const summary = fields && typeof fields.summary === 'string' ? fields.summary.trim() : ''
  if (!fields || !summary) {
    return {
      title: keyword,
      summary: results.map((result) => `${result.title}\n${result.description}`).join('\n\n'),
      sources: results.map((result) => ({ title: result.title, url: result.url })),
      error: null,
    }
  }
  const title = typeof fields.title === 'string' && fields.title.trim() ? fields.title.trim() : keyword
  return { title, summary, sources: pickSources(fields.sources, results, DETAIL_RESULT_COUNT), error: null }
}
