import { describe, expect, it } from 'vitest'
import { buildDateFilterSql, describeDateFilter, EMPTY_FILTER, matchesDateFilter, type DateFilter } from './dateFilter'
import { extractionFromRegex, mergeRegexDateFallback, normalizeDateFilter, normalizeSearchExtraction, partitionKeywords } from './searchExtraction'

const filter = (fields: Partial<DateFilter>): DateFilter => ({ ...EMPTY_FILTER, ...fields })

describe('normalizeDateFilter', () => {
  it.each([
    ['not an object', 'x', EMPTY_FILTER],
    ['swapped dates', { date_start: '2026-03-09', date_end: '2026-03-01' }, filter({ dateStart: '2026-03-01', dateEnd: '2026-03-09' })],
    ['malformed date', { date_start: '2026-3-1', date_end: '2026-03-09' }, filter({ dateEnd: '2026-03-09' })],
    ['hour range', { hour_start: 18, hour_end: 21 }, filter({ hourStart: 18, hourEnd: 21 })],
    ['empty hour range', { hour_start: 12, hour_end: 12 }, EMPTY_FILTER],
    ['half hour range', { hour_start: 12 }, EMPTY_FILTER],
    ['hour out of range', { hour_start: 20, hour_end: 25 }, EMPTY_FILTER],
    ['every weekday', { weekdays: [0, 1, 2, 3, 4, 5, 6] }, EMPTY_FILTER],
    ['weekend, unsorted with junk', { weekdays: [6, 'x', 0, 6, 9] }, filter({ weekdays: [0, 6] })],
    ['updated field', { field: 'updated' }, filter({ field: 'updated' })],
    ['unknown field', { field: 'modified' }, EMPTY_FILTER],
  ])('%s', (_name, raw, expected) => expect(normalizeDateFilter(raw)).toEqual(expected))
})

describe('normalizeSearchExtraction and the keyword split', () => {
  it('keeps ten distinct trimmed keywords and falls back to the query for the cleaned text', () => {
    const keywords = [' 배포 ', '배포', '', 7, ...Array.from({ length: 12 }, (_, i) => `k${i}`)]
    expect(normalizeSearchExtraction({ keywords, cleaned: '  ' }, '배포 메모')).toEqual({
      keywords: ['배포', '7', 'k0', 'k1', 'k2', 'k3', 'k4', 'k5', 'k6', 'k7'],
      cleaned: '배포 메모',
      filter: EMPTY_FILTER,
    })
    expect(normalizeSearchExtraction([], 'q')).toBeNull()
  })

  it('tells the user’s own words from translations', () => {
    expect(partitionKeywords('서버배포 절차', ['서버 배포', 'deploy', '절차', ' ', 'Server'])).toEqual({
      core: ['서버 배포', '절차'],
      extra: ['deploy', 'Server'],
    })
  })

  it('fills in the local dates when the AI found none, dropping keywords of the date phrase', () => {
    const ai = { keywords: ['어제', '배포'], cleaned: '어제 배포 메모', filter: filter({ hourStart: null }) }
    const merged = mergeRegexDateFallback(ai, '어제 배포 메모')
    const yesterday = extractionFromRegex('어제').filter.dateStart
    expect(merged).toEqual({ keywords: ['배포'], cleaned: '배포 메모', filter: filter({ dateStart: yesterday, dateEnd: yesterday }) })
    const aiDated = { ...ai, filter: filter({ weekdays: [0, 6] }) }
    expect(mergeRegexDateFallback(aiDated, '어제 배포 메모')).toBe(aiDated)
  })
})

describe('matchesDateFilter', () => {
  const week = filter({ dateStart: '2026-03-02', dateEnd: '2026-03-08' })
  it.each([
    ['inside the range', { created_at: '2026-03-05T09:00:00.000000' }, week, true],
    ['after the range', { created_at: '2026-03-09T00:00:00.000000' }, week, false],
    ['the updated time when asked', { created_at: '2026-03-05', updated_at: '2026-04-01 10:00:00' }, { ...week, field: 'updated' as const }, false],
    ['schema default form inside hours', { created_at: '2026-03-05 18:30:00' }, filter({ hourStart: 18, hourEnd: 21 }), true],
    ['a date without time never passes hours', { created_at: '2026-03-05' }, filter({ hourStart: 0, hourEnd: 24 }), false],
    ['missing time', {}, week, false],
    ['a Sunday against the weekend', { created_at: '2026-03-08T12:00:00.000000' }, filter({ weekdays: [0, 6] }), true],
    ['a Monday against the weekend', { created_at: '2026-03-09T12:00:00.000000' }, filter({ weekdays: [0, 6] }), false],
    ['an inactive filter', {}, EMPTY_FILTER, true],
  ])('%s', (_name, row, dateFilter, passes) => expect(matchesDateFilter(row, dateFilter)).toBe(passes))
})

describe('buildDateFilterSql and describeDateFilter', () => {
  it('binds every value and names only fixed columns', () => {
    expect(buildDateFilterSql(filter({ dateStart: '2026-03-01', hourStart: 18, hourEnd: 21, weekdays: [1, 3], field: 'updated' }), 'x')).toEqual({
      sql:
        " AND date(x.updated_at) >= ? AND CAST(strftime('%H', x.updated_at) AS INTEGER) >= ? AND CAST(strftime('%H', x.updated_at) AS INTEGER) < ?" +
        " AND CAST(strftime('%w', x.updated_at) AS INTEGER) IN (?,?)",
      params: ['2026-03-01', 18, 21, 1, 3],
    })
    expect(buildDateFilterSql(EMPTY_FILTER)).toEqual({ sql: '', params: [] })
  })

  it.each([
    [filter({ dateStart: '2026-03-05', dateEnd: '2026-03-05', hourStart: 18, hourEnd: 21 }), '2026-03-05 · 저녁(18~21시) · 작성일'],
    [filter({ dateStart: '2026-03-01', dateEnd: '2026-03-07', field: 'updated' }), '2026-03-01 ~ 2026-03-07 · 수정일'],
    [filter({ dateEnd: '2026-03-07', hourStart: 9, hourEnd: 11 }), '~ 2026-03-07 · 9~11시 · 작성일'],
    [filter({ weekdays: [0, 6] }), '일·토요일 · 작성일'],
    [EMPTY_FILTER, '작성일'],
  ])('describes %j as %j', (dateFilter, text) => expect(describeDateFilter(dateFilter)).toBe(text))
})
