/// The text search_notes hands the model: how to read the hits, one line per hit with its excerpt,
/// tags and times, and the cards linked to them.
import { api } from '../../../data/api'
import { describeDateFilter, hasDateFilter, type DateFilter } from '../../../data/search/dateFilter'
import { buildMatchExcerpts } from '../../../data/search/matchDisplay'
import { getItemContent } from '../../../data/rows/queries'
import type { SearchItem } from '../../../data/search/itemSearch'
import type { ChatSearchResult } from '../../search/chatSearch'

export const MAX_SEARCHES_PER_TURN = 3
export const EXCERPT_WIDTH = 120
export const EXCERPT_PARTS = 3
export const RELATED_SNIPPET_LEN = 150
export const SOURCE_LABELS: Record<'translation', string> = { translation: '번역어 직접 일치' }

export interface SearchContextOptions {
  continuation: boolean
  /// This search's number in the turn, from 1.
  searchAttempt: number
}

/// The result without the given ids in any list or mark.
export function withoutSeenResults(result: ChatSearchResult, seen: ReadonlySet<number>): ChatSearchResult {
  if (seen.size === 0) return result
  const keep = (id: number) => !seen.has(id)
  return {
    ...result,
    items: result.items.filter((item) => keep(item.id)),
    related: result.related.filter((item) => keep(item.id)),
    matchedRows: result.matchedRows.filter((row) => keep(row.id)),
    sources: new Map([...result.sources].filter(([id]) => keep(id))),
    exact: new Set([...result.exact].filter(keep)),
    folderMatches: new Set([...result.folderMatches].filter(keep)),
    imageMatches: new Map([...result.imageMatches].filter(([id]) => keep(id))),
  }
}

function additionalSearchInstruction(searchAttempt: number): string {
  const remaining = MAX_SEARCHES_PER_TURN - searchAttempt
  return remaining > 0
    ? `현재 결과만으로 답변에 꼭 필요한 정보가 부족하고 다른 구체적 검색어가 명확할 때만 search_notes를 추가 호출하라(남은 최대 ${remaining}회). 단순히 맥락을 늘리려고 검색하지 마라.`
    : '이번 요청의 메모 검색 한도를 모두 사용했다. 지금까지 찾은 결과로 판단하고 더 검색하지 마라.'
}

const kindWord = (kind: string) => (kind === 'todo' ? '할일' : '메모')
const timeText = (value: string | null | undefined) => (value ? value.slice(0, 16).replace('T', ' ') : '')

function hitsIntroduction(subject: string, result: ChatSearchResult, filter: DateFilter | null, options: SearchContextOptions): string {
  const parts = [
    `다음은 '${subject}'에 대해 사용자의 데이터에서 실제로 찾은 결과 전부다.`,
    '이 검색은 제목·본문·폴더 이름에 사용자의 말, 그 핵심어 또는 한영 번역어가 그대로 들어 있는 항목과, 저장된 이미지 설명·이미지 텍스트에 검색어 전체가 들어 있는 항목만 찾는다. 뜻이나 글자가 비슷한 것은 찾지 않고 오타도 고치지 않는다.',
    '각 발췌가 질문과 관련 있는지 직접 판단하고, 관련 있는 항목만 근거로 삼아 짧게 인용하거나 요약해 답하라.',
    '검색이 이 결과들을 찾았으므로 "검색 결과가 없다"거나 "메모를 찾지 못했다"고 답하지 마라. 앞서 찾지 못했다고 한 것은 그때의 검색 결과일 뿐이다.',
    '목록에 없는 항목을 지어내지 마라. 결과 카드는 어차피 사용자에게 표시된다.',
    '각 항목의 (id: N)은 링크용 식별자다. 근거로 쓰는 항목만 [제목](note://N) 형식의 마크다운 링크로 표기하고, id 숫자를 본문에 그대로 노출하지 마라.',
  ]
  if (options.continuation) parts.push('이번 결과는 같은 요청의 앞선 검색에서 이미 제공한 항목을 제외한 추가 결과다.')
  if (result.exact.size > 0) parts.push("'원문 전체 일치'는 검색어 전체가 제목이나 본문에 그대로 있는 항목이라 우선 후보다.")
  if (result.folderMatches.size > 0) parts.push("'폴더명 일치'는 폴더 이름이 맞아 찾은 항목이니 제목과 발췌로 실제 관련성을 확인하라.")
  if (result.imageMatches.size > 0) parts.push("'이미지 일치'는 첨부 이미지의 저장된 설명이나 화면 텍스트가 맞은 항목이니 이미지 발췌를 근거로 읽어라.")
  if (result.sources.size > 0) parts.push(`'${SOURCE_LABELS.translation}'는 번역어로 찾은 항목이니 발췌로 의도에 맞는지 확인하라.`)
  if (filter) {
    parts.push(`모든 결과는 해석된 기간(${describeDateFilter(filter)}) 안에 있고 작성·수정 시각이 함께 주어지므로, 기간을 확인할 수 없다고 말하지 마라.`)
  }
  parts.push(additionalSearchInstruction(options.searchAttempt))
  return parts.join(' ')
}

function imageExcerpt(match: { descriptions: string[]; texts: string[] }, terms: string[]): string {
  const lines: string[] = []
  if (match.descriptions[0]) lines.push(`이미지 설명: ${buildMatchExcerpts(match.descriptions[0], terms, EXCERPT_WIDTH, 1)}`)
  if (match.texts[0]) lines.push(`이미지 텍스트: ${buildMatchExcerpts(match.texts[0], terms, EXCERPT_WIDTH, 1)}`)
  return lines.join('\n')
}

async function hitLine(hit: SearchItem, result: ChatSearchResult, terms: string[], seen: Set<number>, excerpts: Map<number, string>): Promise<string> {
  const head = `[${kindWord(hit.kind)}] ${hit.title} (id: ${hit.id}, 폴더: ${hit.project_name}`
  if (seen.has(hit.id)) return `${head}) — 이번 요청의 앞선 검색에서 이미 발췌를 제공했다`
  const card = await api.getProjectItem(hit.id).catch(() => null)
  const body = card?.content || hit.snippet
  const bodyExcerpt = buildMatchExcerpts(body, terms, EXCERPT_WIDTH, EXCERPT_PARTS)
  const image = result.imageMatches.get(hit.id)
  let shown = bodyExcerpt
  if (image) {
    const lowerBody = body.toLowerCase()
    const bodyHasTerm = terms.some((term) => lowerBody.includes(term.toLowerCase()))
    shown = [bodyHasTerm ? `본문: ${bodyExcerpt}` : '', imageExcerpt(image, terms)].filter(Boolean).join('\n')
  }
  const tags: string[] = []
  if (result.exact.has(hit.id)) tags.push('원문 전체 일치')
  if (result.folderMatches.has(hit.id)) tags.push('폴더명 일치')
  if (image?.descriptions.length) tags.push('이미지 설명 일치')
  if (image?.texts.length) tags.push('이미지 텍스트 일치')
  if (result.sources.get(hit.id) === 'translation') tags.push(SOURCE_LABELS.translation)
  const times = [card?.created_at ? `작성 ${timeText(card.created_at)}` : '', card?.updated_at ? `수정 ${timeText(card.updated_at)}` : '']
    .filter(Boolean)
    .join(', ')
  excerpts.set(hit.id, shown)
  seen.add(hit.id)
  return `${head}${tags.length ? `, ${tags.join(', ')}` : ''}${times ? `, ${times}` : ''}): ${shown}`
}

async function relatedLine(card: SearchItem, seen: Set<number>): Promise<string> {
  const head = `[연결·${card.relation ?? ''}] [${kindWord(card.kind)}] ${card.title} — '${card.related_to_title ?? ''}'와 연결 (id: ${card.id}, 폴더: ${card.project_name})`
  if (seen.has(card.id)) return `${head} — 이번 요청의 앞선 검색에서 이미 제공했다`
  const content = (await getItemContent(card.id).catch(() => '')) || card.snippet
  seen.add(card.id)
  return `${head}: ${content.slice(0, RELATED_SNIPPET_LEN)}`
}

/// The model's text for a search. Every id it gives joins `seen`, and each hit's shown excerpt goes
/// into `excerpts` (for the digest job).
export async function buildSearchContext(
  result: ChatSearchResult,
  filter: DateFilter | null,
  seen: Set<number>,
  excerpts: Map<number, string>,
  options: SearchContextOptions,
): Promise<string> {
  const active = filter && hasDateFilter(filter) ? filter : null
  const subject = result.query || '지정한 기간'
  const closing = additionalSearchInstruction(options.searchAttempt)
  if (result.items.length === 0) {
    if (options.continuation) {
      return `'${subject}' 조건으로 다시 검색했지만, 이번 요청에서 앞서 확인한 항목을 제외하면 새로 찾은 항목이 없다. 검색 전체가 실패한 것은 아니므로, 앞선 결과를 활용하라. ${closing}`
    }
    if (active) {
      return `해석된 기간(${describeDateFilter(active)}) 안에서 '${subject}'를 검색했지만 결과가 없었다. 절대 항목을 지어내지 말고, 이 기간에는 해당 메모가 없다고 기간을 언급하며 알려라. ${closing}`
    }
    return (
      `사용자의 데이터에서 '${subject}'를 직접 포함한 항목을 찾지 못했다. 절대 항목을 지어내지 마라. ${closing} ` +
      '웹에서 확인할 주제라면 (도구 목록에 있으면) search_web을, 여러 해석이 가능해 판단이 어려우면 ask_user_options를 써라. 더 시도할 것이 없으면 찾지 못했다고 명확히 알려라.'
    )
  }
  const terms = [result.query, ...result.keywords].filter((term) => term.trim() !== '')
  const lines = [hitsIntroduction(subject, result, active, options)]
  for (const hit of result.items) lines.push(await hitLine(hit, result, terms, seen, excerpts))
  if (result.related.length > 0) {
    lines.push('다음은 위 검색 결과와 연결선으로 이어진 카드들이다 (선행=앞 단계/참고 자료, 후속=다음 단계). 질문과 관련 있을 때만 맥락으로 활용하고, 무관하면 무시하라:')
    for (const card of result.related) lines.push(await relatedLine(card, seen))
  }
  return lines.join('\n')
}
