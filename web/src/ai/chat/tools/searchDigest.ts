/// One-line digests of a search's hits, made in the background, and the record of past searches that
/// goes with earlier answers into the history, so a follow-up question need not search again.
import { isUtilityConfigured } from '../../aiConfig'
import { chatJsonDetailed } from '../../llmClient'
import type { ChatSearchResult } from '../../search/chatSearch'
import type { ResultCard, ToolContext } from '../chatTool'

export const DIGEST_MAX_LEN = 80
export const EXCERPT_LIMIT = 400
export const SUMMARY_MAX_ITEMS = 8
export const SUMMARY_TITLE_LEN = 40
export const SUMMARY_FOLDER_LEN = 20
const DIGEST_MAX_TOKENS = 700

export const DIGEST_SYSTEM = [
  '너는 메모 검색 결과의 각 항목을 한 문장으로 요약한다.',
  `각 항목마다 ${DIGEST_MAX_LEN}자 이내의 한국어 한 문장으로, 발췌에 있는 사실(숫자·날짜·결정·이름)만 담아라. 메모를 분류하거나 설명하지 말고 내용 자체를 적어라.`,
  '발췌가 너무 짧으면 발췌를 그대로 적어라. 발췌에 없는 내용을 지어내지 마라.',
  '다음 JSON 객체 하나로만 답하라: {"digests":[{"id":12,"text":"요약 문장"}]}',
].join('\n')

export type DigestMap = Map<number, string>

export interface DigestSource {
  id: number
  title: string
  excerpt: string
}

function readDigests(raw: unknown): DigestMap | null {
  const list = Array.isArray(raw) ? raw : (raw as { digests?: unknown } | null)?.digests
  if (!Array.isArray(list)) return null
  const digests: DigestMap = new Map()
  for (const entry of list) {
    if (typeof entry !== 'object' || entry === null) continue
    const { id, text } = entry as { id?: unknown; text?: unknown }
    const number = typeof id === 'number' ? id : typeof id === 'string' && id.trim() !== '' ? Number(id) : NaN
    if (!Number.isInteger(number) || typeof text !== 'string') continue
    const line = text.replace(/\s+/g, ' ').trim()
    if (!line) continue
    digests.set(number, line.length > DIGEST_MAX_LEN ? `${line.slice(0, DIGEST_MAX_LEN)}…` : line)
  }
  return digests.size > 0 ? digests : null
}

/// The digests of the items' excerpts on the utility profile, or null when there is nothing to
/// summarise, no utility profile, or no usable answer.
export async function summarizeSearchExcerpts(query: string, items: readonly DigestSource[]): Promise<DigestMap | null> {
  const usable = items.filter((item) => item.excerpt.trim() !== '')
  if (usable.length === 0 || !(await isUtilityConfigured())) return null
  const listing = usable.map((item) => `(id: ${item.id}) 제목: ${item.title}\n발췌: ${item.excerpt.slice(0, EXCERPT_LIMIT)}`).join('\n\n')
  const user = `[검색어]\n${query}\n\n[검색 결과 발췌]\n${listing}\n\n위 각 항목을 요약해 JSON으로 답해줘.`
  const answer = await chatJsonDetailed(DIGEST_SYSTEM, user, DIGEST_MAX_TOKENS, 'utility')
  return answer.error === null ? readDigests(answer.data) : null
}

/// Starts the digests of the first hits with an excerpt; they reach the card through `onCardUpdate`.
/// Nothing starts where the context cannot take them.
export function startDigestJob(ctx: ToolContext, digestId: string, result: ChatSearchResult, excerpts: ReadonlyMap<number, string>, query: string): void {
  const onCardUpdate = ctx.onCardUpdate
  if (!onCardUpdate) return
  const items = result.items
    .filter((item) => excerpts.get(item.id))
    .slice(0, SUMMARY_MAX_ITEMS)
    .map((item) => ({ id: item.id, title: item.title, excerpt: excerpts.get(item.id) ?? '' }))
  if (items.length === 0) return
  const job = summarizeSearchExcerpts(query, items)
    .then((digests) => {
      if (digests) onCardUpdate(digestId, { digests: Object.fromEntries(digests) })
    })
    .catch((error: unknown) => console.warn('[chat] search digest failed:', error))
  ctx.trackBackground?.(job)
}

const clip = (text: string, max: number) => (text.length > max ? `${text.slice(0, max)}…` : text)

interface RecordedHit {
  id: number
  title?: string
  kind?: string
  project_name?: string
}

/// The record of an answer's searches with hits, each hit with its digest where one is known; empty
/// text when none had hits.
export function summarizeSearchCards(cards: readonly ResultCard[]): string {
  let usedDigest = false
  const blocks: string[] = []
  for (const card of cards) {
    if (card.kind !== 'search') continue
    const items = Array.isArray(card.data.items) ? (card.data.items as RecordedHit[]) : []
    if (items.length === 0) continue
    const digests = (typeof card.data.digests === 'object' && card.data.digests !== null ? card.data.digests : {}) as Record<string, unknown>
    const lines = [`[지난 턴 검색 기록] '${String(card.data.query ?? '')}' →`]
    for (const item of items.slice(0, SUMMARY_MAX_ITEMS)) {
      const folder = clip(item.project_name ?? '', SUMMARY_FOLDER_LEN)
      const kind = item.kind === 'todo' ? '할일' : '메모'
      const digest = digests[String(item.id)]
      let line = `  [${kind}${folder ? `/${folder}` : ''}] ${clip(item.title ?? '', SUMMARY_TITLE_LEN)} (id: ${item.id})`
      if (typeof digest === 'string' && digest) {
        line += ` — ${digest}`
        usedDigest = true
      }
      lines.push(line)
    }
    if (items.length > SUMMARY_MAX_ITEMS) lines.push(`  … 외 ${items.length - SUMMARY_MAX_ITEMS}건`)
    blocks.push(lines.join('\n'))
  }
  if (blocks.length === 0) return ''
  const closing = usedDigest
    ? '(이전 턴에서 이미 확인한 항목과 그 요지다. 질문과 관련된 항목을 골라 활용하고, 요지만으로 부족할 때 다시 검색하라.)'
    : '(존재 확인용 기록이다. 본문 인용이 새로 필요할 때만 다시 검색하라.)'
  return `${blocks.join('\n')}\n${closing}`
}
