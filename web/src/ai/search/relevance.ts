/// An AI check of which search results relate to the question at all, so that a search by
/// meaning can drop what is plainly off topic.
import type { RelevanceCandidate } from '../../data/ports/searchServices'
import { chatJsonDetailed } from '../llmClient'

const CONTENT_LIMIT = 500
const MAX_TOKENS = 200

export const RELEVANCE_SYSTEM = [
  '너는 메모 검색 결과의 관련성을 판정한다.',
  '각 결과가 검색 질문의 주제나 의도와 관련이 있는지를 판정하라. 질문에 답하는지가 아니다.',
  '조금이라도 관련이 있으면 true, 확실히 무관할 때만 false로 하라',
  '다음 JSON 객체 하나로만 답하라: {"judgments": [{"id": 12, "relevant": true}, …]}',
].join('\n')

function judgmentValue(value: unknown): boolean | null {
  if (typeof value === 'boolean') return value
  if (value === 'true') return true
  if (value === 'false') return false
  return null
}

/// Card id to relevance; an empty map for no items, null when the AI gave no usable answer.
export async function judgeSearchRelevance(question: string, items: RelevanceCandidate[]): Promise<Map<number, boolean> | null> {
  if (items.length === 0) return new Map()
  const listed = items.map((item) => `(id: ${item.id}) 제목: ${item.title}\n내용: ${item.content.slice(0, CONTENT_LIMIT)}`)
  const user = `[검색 질문]\n${question}\n\n[검색 결과 항목]\n${listed.join('\n\n')}\n\n위 각 항목의 관련성을 판정해 JSON으로 답해줘.`
  const answer = await chatJsonDetailed(RELEVANCE_SYSTEM, user, MAX_TOKENS)
  const data = answer.data as { judgments?: unknown } | unknown[] | null
  const entries = Array.isArray(data) ? data : Array.isArray((data as { judgments?: unknown } | null)?.judgments) ? ((data as { judgments: unknown[] }).judgments) : null
  if (!entries) return null
  const judged = new Map<number, boolean>()
  for (const entry of entries) {
    if (typeof entry !== 'object' || entry === null) continue
    const { id, relevant } = entry as { id?: unknown; relevant?: unknown }
    const number = Number(id)
    const value = judgmentValue(relevant)
    if (id !== null && id !== '' && Number.isInteger(number) && value !== null) judged.set(number, value)
  }
  return judged
}
