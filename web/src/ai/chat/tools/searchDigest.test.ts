import { describe, expect, it } from 'vitest'
import type { ResultCard } from '../chatTool'
import { summarizeSearchCards } from './searchDigest'

const hit = (id: number, title = `카드 ${id}`, project_name = '업무', kind = 'memo') => ({ id, title, project_name, kind })
const searchCard = (query: string, items: unknown[], digests?: Record<string, string>): ResultCard => ({
  kind: 'search',
  data: { query, items, ...(digests ? { digests } : {}) },
})

describe('summarizeSearchCards', () => {
  it('records the hits with their digests and tells the model to reuse them', () => {
    const record = summarizeSearchCards([
      searchCard('배포', [hit(3, '배포 메모', '배포 기록'), hit(4, '할 일', '', 'todo')], { 3: '서버 배포 절차' }),
      searchCard('없음', []),
      { kind: 'rows', title: '앱 할일', rows: [] },
    ])
    expect(record).toBe(
      "[지난 턴 검색 기록] '배포' →\n  [메모/배포 기록] 배포 메모 (id: 3) — 서버 배포 절차\n  [할일] 할 일 (id: 4)\n" +
        '(이전 턴에서 이미 확인한 항목과 그 요지다. 질문과 관련된 항목을 골라 활용하고, 요지만으로 부족할 때 다시 검색하라.)',
    )
  })

  it('cuts long titles and folders, lists eight hits and counts the rest', () => {
    const items = [hit(1, '가'.repeat(45), '나'.repeat(25)), ...Array.from({ length: 9 }, (_, index) => hit(index + 2))]
    const lines = summarizeSearchCards([searchCard('회의', items)]).split('\n')
    expect(lines[1]).toBe(`  [메모/${'나'.repeat(20)}…] ${'가'.repeat(40)}… (id: 1)`)
    expect(lines).toHaveLength(1 + 8 + 1 + 1)
    expect(lines[9]).toBe('  … 외 2건')
    expect(lines[10]).toBe('(존재 확인용 기록이다. 본문 인용이 새로 필요할 때만 다시 검색하라.)')
  })

  it('is empty without a search that found something', () => {
    expect(summarizeSearchCards([searchCard('없음', [])])).toBe('')
  })
})
