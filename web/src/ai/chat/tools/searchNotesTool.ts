/// search_notes: the user's own cards by their words and a spoken period, within three searches a
/// turn, never showing a card twice in one turn.
import { describeDateFilter, EMPTY_FILTER, hasDateFilter, type DateFilter } from '../../../data/search/dateFilter'
import { stripDateVocabulary } from '../../../data/search/dateQuery'
import { runChatSearch } from '../../search/chatSearch'
import { extractSearchQueryOrFallback } from '../../search/searchAnalysis'
import type { ChatTool, ToolResult } from '../chatTool'
import { argString } from '../toolArgs'
import { claimTurnQuota, markOnce, turnSeenItems } from '../turnMarks'
import { buildSearchContext, MAX_SEARCHES_PER_TURN, withoutSeenResults } from './searchContext'
import { startDigestJob } from './searchDigest'

const REPEATED = '같은 조건의 검색을 이번 요청에서 이미 실행했고 결과가 위에 있다. 그 결과를 근거로 답하거나, 다른 정보가 필요하면 검색어를 바꿔 호출하라.'
const NOTHING_TO_SEARCH = '검색어와 기간이 모두 비어 있어 검색하지 못했다. 어떤 주제나 키워드의 메모를 찾는지 사용자에게 한 문장으로 짧게 되물어라.'
const QUOTA_USED = '이번 요청에서는 메모 검색을 최초 1회와 추가 2회까지 이미 실행했다. 더 검색하지 말고 지금까지 확인한 결과로 답하거나, 부족한 검색 조건을 사용자에게 물어라.'

function newDigestId(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `dg-${Math.random().toString(36).slice(2, 12)}`
}

async function run(args: Record<string, unknown>, ctx: Parameters<ChatTool['run']>[1]): Promise<ToolResult> {
  let query = argString(args, 'query')
  const dateHint = argString(args, 'dateHint')
  if ((query || dateHint) && !markOnce(ctx, `search_notes:${query}|${dateHint}`)) return { content: REPEATED }

  let filter: DateFilter = { ...EMPTY_FILTER }
  if (dateHint) {
    ctx.onProgress('기간 해석 중')
    filter = (await extractSearchQueryOrFallback(`${dateHint} ${query}`.trim())).filter
    if (hasDateFilter(filter)) query = stripDateVocabulary(query)
  }
  const dated = hasDateFilter(filter)
  if (!query && !dated) return { content: NOTHING_TO_SEARCH }

  const attempt = claimTurnQuota(ctx, 'search_notes', MAX_SEARCHES_PER_TURN)
  if (attempt === null) return { content: QUOTA_USED }
  const shown = query || describeDateFilter(filter)
  ctx.onProgress(attempt === 1 ? `메모에서 '${shown}' 검색 중` : `메모에서 '${shown}' 추가 검색 중`)

  const seenBefore = new Set(turnSeenItems(ctx))
  const found = await runChatSearch(query, dated ? filter : null, seenBefore.size > 0 ? { excludeIds: seenBefore } : {})
  const result = withoutSeenResults(found, seenBefore)
  const excerpts = new Map<number, string>()
  const continuation = seenBefore.size > 0
  const content = await buildSearchContext(result, dated ? filter : null, turnSeenItems(ctx), excerpts, { continuation, searchAttempt: attempt })
  const digestId = newDigestId()
  if (result.items.length > 0) startDigestJob(ctx, digestId, result, excerpts, shown)
  if (result.items.length === 0 && !dated) return { content, grounded: true }
  const data: Record<string, unknown> = {
    query: result.query || shown,
    keywords: result.keywords,
    items: result.items,
    related: result.related,
    digestId,
    continuation,
  }
  if (dated) data.filter = filter
  return { content, grounded: true, card: { kind: 'search', data } }
}

export const searchNotesTool: ChatTool = {
  name: 'search_notes',
  description: [
    '이 앱에 저장된 사용자의 메모와 할일을 검색한다. "찾아줘", "검색해줘", "어디에 적었지" 같은 요청에 쓴다.',
    '메모는 이 앱 안에 있고 사용자 본인의 데이터이므로 개인정보를 이유로 검색을 미루지 마라.',
    '먼저 첫 결과를 읽고, 정보가 부족하고 다른 구체적 검색어가 분명할 때만 다른 검색어로 최대 두 번 더 검색하라.',
    '앱의 기능·사용법 질문은 read_manual을 쓴다.',
  ].join(' '),
  parameters: {
    type: 'object',
    properties: {
      query: {
        type: 'string',
        description: '핵심 명사 위주의 짧은 검색어. 사용자가 기간만 말했으면(예: 작년에 쓴 메모) 비우고 dateHint를 채운다.',
      },
      dateHint: { type: 'string', description: '사용자가 말한 기간 표현 그대로(예: 지난주, 어제 오후). 해석은 시스템이 한다.' },
    },
    required: ['query'],
  },
  run,
}
