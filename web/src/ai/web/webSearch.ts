/// Web search through the Brave Search API: configuration from the settings, the request with its
/// 429 retries, Korean error texts and the forms in which results reach a prompt.
import { cleanWebText } from '../../data/textHelpers'
import { getAppSettings } from '../../data/settings/settingsStore'
import { appFetch } from '../../host/appFetch'
import { hasBuiltinAi, resolveBraveApiKey } from '../builtin/builtinAi'
import { frameExternalText, markExternalText } from '../externalText'

export const BRAVE_ENDPOINT = 'https://api.search.brave.com/res/v1/web/search'
export const DEFAULT_RESULT_COUNT = 5
const CONNECT_TIMEOUT_MS = 5000
const MAX_429_RETRIES = 2
const DESCRIPTION_MAX = 400
const SERVICE_NAME = 'Brave Search'

export interface SearchConfig {
  key: string
  sensitivity: 'normal' | 'sensitive'
  range: 20 | 40 | 60
}

export interface WebResult {
  title: string
  description: string
  url: string
}

export interface WebSearchOutcome {
  results: WebResult[]
  error: string | null
}

/// The web-search configuration of the settings, or null with the Korean reason there is none.
export async function resolveSearchConfig(): Promise<{ cfg: SearchConfig | null; error: string | null }> {
  const settings = await getAppSettings()
  const key = resolveBraveApiKey(settings)
  if (!key) {
    return {
      cfg: null,
      error: hasBuiltinAi()
        ? '웹 검색이 비활성 상태입니다. 설정(⚙) > AI 설정에서 활성화하거나 Brave Search API 키를 입력하세요.'
        : 'Brave Search API 키가 설정되지 않았습니다. 설정(⚙)에서 입력하세요.',
    }
  }
  const range = settings.search_keyword_range === '40' ? 40 : settings.search_keyword_range === '60' ? 60 : 20
  const sensitivity = settings.search_keyword_sensitivity === 'sensitive' ? 'sensitive' : 'normal'
  return { cfg: { key, sensitivity, range }, error: null }
}

/// The Korean text for a failure status of a search service.
export function searchHttpError(serviceName: string, status: number): string {
  if (status === 401 || status === 403) return `${serviceName} 인증 실패 (HTTP ${status}) — API 키를 확인하세요`
  if (status === 422) return `${serviceName} 요청 거부 (HTTP 422) — API 키 또는 요청 형식을 확인하세요`
  if (status === 429) return `${serviceName} 요청 한도 초과 (HTTP 429) — 잠시 후 다시 시도하세요`
  return `${serviceName} 오류 (HTTP ${status})`
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

function toWebResult(raw: unknown): WebResult {
  const entry = (typeof raw === 'object' && raw !== null ? raw : {}) as Record<string, unknown>
  const text = (value: unknown) => (typeof value === 'string' ? value : '')
  return {
    title: cleanWebText(text(entry.title)) || '제목 없음',
    description: cleanWebText(text(entry.description)).slice(0, DESCRIPTION_MAX),
    url: text(entry.url),
  }
}

/// Searches the web with the key; a 429 is tried again twice after a short, jittered wait. Never
/// throws: failures come back as the Korean `error` with no results.
export async function braveSearch(query: string, key: string, count = DEFAULT_RESULT_COUNT): Promise<WebSearchOutcome> {
  const params = new URLSearchParams({
    q: query,
    count: String(count),
    text_decorations: 'false',
    search_lang: 'ko',
    country: 'KR',
    extra_snippets: 'true',
    result_filter: 'web',
  })
  try {
    let response: Response
    for (let attempt = 0; ; attempt++) {
      response = await appFetch(`${BRAVE_ENDPOINT}?${params}`, {
        method: 'GET',
        headers: { Accept: 'application/json', 'X-Subscription-Token': key },
        connectTimeout: CONNECT_TIMEOUT_MS,
      })
      if (response.status !== 429 || attempt >= MAX_429_RETRIES) break
      await response.body?.cancel()
      await delay(500 * (attempt + 1) + Math.random() * 500)
    }
    if (!response.ok) {
      await response.body?.cancel()
      return { results: [], error: searchHttpError(SERVICE_NAME, response.status) }
    }
    const answer = (await response.json()) as { web?: { results?: unknown } }
    const list = Array.isArray(answer?.web?.results) ? answer.web.results : []
    return { results: list.map(toWebResult), error: null }
  } catch (error) {
    return { results: [], error: `Brave Search 요청 실패: ${error instanceof Error ? error.message : String(error)}` }
  }
}

/// `braveSearch` with the configuration's key.
export function searchWeb(cfg: SearchConfig, query: string, count = DEFAULT_RESULT_COUNT): Promise<WebSearchOutcome> {
  return braveSearch(query, cfg.key, count)
}

/// The results numbered for a prompt, or the sentence that there are none.
export function formatResultsForLlm(results: readonly WebResult[]): string {
  if (results.length === 0) return '검색 결과가 없습니다.'
  return results.map((result, index) => `[${index + 1}] ${result.title}\n${result.description}\n링크: ${result.url}`).join('\n\n')
}

/// The formatted results, or null when search is not configured, failed or found nothing.
export async function webSearchSnippets(query: string, count = DEFAULT_RESULT_COUNT): Promise<string | null> {
  const { cfg } = await resolveSearchConfig()
  if (!cfg) return null
  const { results, error } = await searchWeb(cfg, query, count)
  if (error) {
    console.warn('[web] search failed:', error)
    return null
  }
  return results.length ? formatResultsForLlm(results) : null
}

const WEB_RESULTS = '웹 검색 결과'

/// Result text (titles, descriptions, page excerpts) as the model must read it: the web wrote it.
export function frameWebResults(text: string): string {
  return frameExternalText(WEB_RESULTS, text)
}

/// The preamble that makes the model answer from the results and cite them, then the results between
/// markers; the caller says they are external text.
export function webGroundingContext(query: string, text: string): string {
  return (
    `아래는 '${query}'에 대한 웹 검색 결과다. 이 내용을 근거로 답하고, 인용한 사실에는 마크다운 링크로 출처를 달아라. ` +
    "답변에서 이 근거를 쓸 때는 '웹 검색 결과에 따르면…'처럼 웹 검색에서 나온 정보임을 명확히 밝혀라. 검색 결과에 없는 내용을 지어내지 마라." +
    `\n\n${markExternalText(WEB_RESULTS, text)}`
  )
}

/// The grounding text for the query, or null when there are no results to ground on.
export async function webSearchContext(query: string): Promise<string | null> {
  const snippets = await webSearchSnippets(query)
  return snippets === null ? null : webGroundingContext(query, snippets)
}
