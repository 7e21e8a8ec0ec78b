import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../api'
import { searchAssistant, semanticSearch, type SemanticHit } from '../ports/searchServices'
import { EMPTY_FILTER } from '../search/dateFilter'
import { CARD, FOLDER, seedSearchCards } from '../testing/searchFixture'
import { useTestKit } from '../testing/testKit'

const kit = useTestKit()
let restore: (() => void)[] = []
beforeEach(() => seedSearchCards(kit))
afterEach(() => {
  restore.forEach((undo) => undo())
  restore = []
  vi.useRealTimers()
})

const titles = (items: { title: string }[] | undefined) => (items ?? []).map((item) => item.title)

function semanticHit(id: number, title: string, score: number): SemanticHit {
  return { id, project_id: FOLDER.work, project_name: '업무', kind: 'memo', title, content: '', hidden: false, created_at: '2026-03-10 10:00:00', updated_at: '', score }
}

describe('keyword mode', () => {
  it('splits whole-word hits from sub-word hits and names matching folders', async () => {
    const result = await api.searchProjectItems({ query: ' 회의록 ', mode: 'keyword', split_extra: true })
    expect(titles(result.items)).toEqual(['주간 회의록', '숨긴 회의록'])
    expect(titles(result.extra_items)).toEqual(['회의실 예약', '의록', '할 일'])
    expect(titles(result.related_items)).toEqual(['준비'])
    expect(result).toMatchObject({ folders: [], semantic_items: [], keywords: [], date_filter: null, date_start: null })
  })

  it('reads a date phrase of the query as a filter and searches the rest', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 2, 18, 10, 0))
    const result = await api.searchProjectItems({ query: '지난주 배포 메모', mode: 'keyword' })
    expect(titles(result.items)).toEqual(['배포 메모', '주간 회의록'])
    expect(result.folders).toEqual([{ id: FOLDER.deploys, name: '배포 기록' }])
    expect(result.date_filter).toEqual({ ...EMPTY_FILTER, dateStart: '2026-03-09', dateEnd: '2026-03-15' })
    expect([result.date_start, result.date_end]).toEqual(['2026-03-09', '2026-03-15'])
  })
})

describe('AI keyword mode', () => {
  it("searches the given extraction's own words and its translations apart, with image hits in the main list", async () => {
    const extraction = { keywords: ['배포', 'deploy'], cleaned: '배포', filter: EMPTY_FILTER }
    const result = await api.searchProjectItems({ query: '배포', mode: 'ai_keyword', extraction, split_extra: true })
    expect(titles(result.items)).toEqual(['배포 메모', '주간 회의록', '할 일', '배포 후속'])
    expect(titles(result.extra_items)).toEqual(['Release note'])
    expect(result).toMatchObject({ keywords: ['배포', 'deploy'], extra_keywords: ['deploy'], folders: [], semantic_items: [] })

    const byImage = await api.searchProjectItems({ query: '대시보드', mode: 'ai_keyword', extraction: { ...extraction, keywords: ['대시보드'] } })
    expect(byImage.items.map((item) => [item.title, item.snippet])).toEqual([['스크린샷', '이미지 설명: 서버 대시보드 화면']])
  })

  it('asks the assistant for keywords without an extraction, and lists the date range when none come back', async () => {
    const asked: string[] = []
    restore.push(searchAssistant.provide({ extractKeywords: async (text) => (asked.push(text), []), judgeSearchRelevance: async () => null }))
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2026, 2, 18, 10, 0))
    const result = await api.searchProjectItems({ query: '지난주에 쓴 것', mode: 'ai_keyword' })
    expect(asked).toEqual(['것'])
    expect(titles(result.items)).toEqual(['배포 메모', '주간 회의록'])
  })
})

describe('meaning mode', () => {
  it('answers with fuzzy hits alone while no index is connected', async () => {
    const result = await api.searchProjectItems({ query: '배포 매모', mode: 'rag', split_extra: true })
    expect(result.semantic_items).toEqual([])
    expect(result.extra_items?.map((item) => [item.title, item.score])).toEqual([['배포 메모', 0.75]])
    expect(titles(result.related_items)).toEqual(['배포 후속'])
  })

  it('keeps fuzzy hits when the index fails and raises its error only when nothing was found', async () => {
    restore.push(semanticSearch.provide({ searchItemsSemantic: async () => Promise.reject(new Error('임베딩 실패')) }))
    const result = await api.searchProjectItems({ query: '배포 매모', mode: 'rag' })
    expect(result.semantic_items.map((item) => item.title)).toEqual(['배포 메모'])
    await expect(api.searchProjectItems({ query: '전혀없는낱말', mode: 'rag' })).rejects.toThrow('임베딩 실패')
  })

  it('merges both searches by card, drops folder-information memos and what the relevance check rejects', async () => {
    restore.push(
      semanticSearch.provide({
        searchItemsSemantic: async () => [
          semanticHit(CARD.minutes, '주간 회의록', 0.9),
          semanticHit(CARD.folderInfo, '#폴더정보', 0.95),
          semanticHit(CARD.deployMemo, '배포 메모', 0.5),
          semanticHit(CARD.lunch, '점심 메뉴', 0.4),
        ],
      }),
      searchAssistant.provide({
        extractKeywords: async () => [],
        judgeSearchRelevance: async (_question, items) => new Map(items.map((item) => [item.id, item.id !== CARD.minutes])),
      }),
    )
    const result = await api.searchProjectItems({ query: '배포 매모', mode: 'rag', n_results: 3, relevance_gate: true, split_extra: true })
    // The fuzzy score 0.75 beats the semantic 0.5; the entry stays a semantic one.
    expect(result.semantic_items.map((item) => [item.title, item.score])).toEqual([
      ['배포 메모', 0.75],
      ['점심 메뉴', 0.4],
    ])
  })
})
