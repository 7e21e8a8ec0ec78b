import { describe, expect, it } from 'vitest'
import { normalizeFolderProfile, parseFolderSummary } from './folderProfile'

const VALID = {
  purpose: '  배포   절차와 기록 ',
  category: '업무',
  data_types: ['메모', '메모', '체크리스트'],
  topics: [],
  placement_hints: ['배포 후 점검 결과'],
  summary: ['첫 문장.', '둘째 문장.', '셋째 문장.'],
}

describe('normalizeFolderProfile', () => {
  it('collapses whitespace and drops repeated entries ignoring case', () => {
    expect(normalizeFolderProfile({ ...VALID, topics: ['Deploy', 'deploy', ' ', 42] })).toEqual({
      ...VALID,
      purpose: '배포 절차와 기록',
      data_types: ['메모', '체크리스트'],
      topics: ['Deploy', '42'],
    })
  })

  it('splits a summary given as one text of bullet lines', () => {
    expect(normalizeFolderProfile({ ...VALID, summary: '- 하나.\n* 둘.\n셋.\n\n- 넷.\n- 다섯.\n- 여섯.' })?.summary).toEqual(['하나.', '둘.', '셋.', '넷.', '다섯.'])
  })

  it('cuts texts and lists to their limits', () => {
    const profile = normalizeFolderProfile({ ...VALID, purpose: '가'.repeat(400), topics: Array.from({ length: 20 }, (_, i) => `주제${i} ${'x'.repeat(200)}`) })
    expect(profile?.purpose).toHaveLength(300)
    expect(profile?.topics).toHaveLength(12)
    expect(profile?.topics[0]).toHaveLength(120)
  })

  it.each([
    ['two summary sentences', { ...VALID, summary: ['하나.', '둘.'] }],
    ['no placement hints', { ...VALID, placement_hints: [] }],
    ['an empty category', { ...VALID, category: '  ' }],
    ['data types that are not a list', { ...VALID, data_types: '메모' }],
    ['a list', [VALID]],
    ['text', 'purpose'],
  ])('is invalid with %s', (_name, answer) => {
    expect(normalizeFolderProfile(answer)).toBeNull()
  })
})

describe('parseFolderSummary', () => {
  const v2 = { v: 2, project: 'aaaaaaaaaaaaaaa1', name: '배포', path: '업무/배포', updated: '2026-03-01T10:00:00.000+09:00', source_hash: 'h', workspace_hash: 'h', profile: VALID }
  it.each([
    ['a version 2 file', JSON.stringify(v2), 2],
    ['a version 1 file', JSON.stringify({ v: 1, project: 'p', name: 'n', content_hash: 'c', summary: '요약' }), 1],
    ['version 2 without a path', JSON.stringify({ ...v2, path: undefined }), null],
    ['version 2 with an invalid profile', JSON.stringify({ ...v2, profile: { purpose: 'x' } }), null],
    ['version 1 without its hash', JSON.stringify({ v: 1, project: 'p', name: 'n', summary: '요약' }), null],
    ['text that is not JSON', '{"v":2', null],
  ])('reads %s', (_name, text, version) => {
    expect(parseFolderSummary(text)?.v ?? null).toBe(version)
  })
})
