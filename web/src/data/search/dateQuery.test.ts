import { afterEach, describe, expect, it, vi } from 'vitest'
import { parseDateQuery, stripDateVocabulary } from './dateQuery'

// Wednesday 18 March 2026, mid-morning local time.
const NOW = new Date(2026, 2, 18, 10, 30)

describe('parseDateQuery', () => {
  it.each([
    ['2026.3.5 회의', '2026-03-05', '2026-03-05', '회의'],
    ['2026-02-30 메모 3월', '2026-03-01', '2026-03-31', '2026-02-30 메모'],
    ['3월 5일 저녁에 쓴 일기', '2026-03-05', '2026-03-05', '저녁에 쓴 일기'],
    ['2024년 3월 5일 회의', '2024-03-05', '2024-03-05', '회의'],
    ['2024년 3월 정산', '2024-03-01', '2024-03-31', '정산'],
    ['2월 30일 메모', '2026-02-01', '2026-02-28', '30일 메모'],
    ['최근 3일 작성한 회의록', '2026-03-16', '2026-03-18', '회의록'],
    ['최근 메모', '2026-03-12', '2026-03-18', '메모'],
    ['5일 전 통화', '2026-03-13', '2026-03-13', '통화'],
    ['0월 결산', '2025-12-01', '2025-12-31', '결산'],
    ['그제 만든 카드', '2026-03-16', '2026-03-16', '카드'],
    ['오늘 어제 쓴 메모', '2026-03-17', '2026-03-17', '오늘 메모'],
    ['오늘은 배포', '2026-03-18', '2026-03-18', '은 배포'],
    ['이번 주 일정', '2026-03-16', '2026-03-22', '일정'],
    ['금주 일정', '2026-03-16', '2026-03-22', '일정'],
    ['저번주에 쓴 글', '2026-03-09', '2026-03-15', '글'],
    ['이번 주말 계획', '2026-03-21', '2026-03-22', '계획'],
    ['지난 주말 여행', '2026-03-14', '2026-03-15', '여행'],
    ['이달 보고', '2026-03-01', '2026-03-31', '보고'],
    ['지난달 보고', '2026-02-01', '2026-02-28', '보고'],
    ['올해의 목표', '2026-01-01', '2026-12-31', '목표'],
  ])('%j → %s … %s, leaving %j', (query, dateStart, dateEnd, cleaned) => {
    expect(parseDateQuery(query, NOW)).toMatchObject({ dateStart, dateEnd, cleaned })
  })

  it.each([['배포 메모'], ['오늘날 기술'], ['13월 보고'], ['최근접 탐색']])('finds no date in %j', (query) => {
    expect(parseDateQuery(query, NOW)).toEqual({ dateStart: null, dateEnd: null, cleaned: query, field: 'created' })
  })

  it.each([
    ['어제 수정한 메모', 'updated', '메모'],
    ['어제 고친 문서', 'updated', '문서'],
    ['어제 적은 메모', 'created', '메모'],
    ['어제 쓴 메모', 'created', '메모'],
  ])('reads the participle of %j as a %s time and removes it', (query, field, cleaned) => {
    expect(parseDateQuery(query, NOW)).toMatchObject({ dateStart: '2026-03-17', field, cleaned })
  })

  it('reads last month in January as December of the year before', () => {
    expect(parseDateQuery('지난달', new Date(2026, 0, 10))).toMatchObject({ dateStart: '2025-12-01', dateEnd: '2025-12-31' })
  })
})

describe('parseDateQuery under the machine clock', () => {
  afterEach(() => vi.useRealTimers())

  it("takes today from the local calendar, not from UTC's", () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    // 20:00 UTC is already the next morning in Seoul and still the afternoon in New York.
    vi.setSystemTime(new Date('2026-03-18T20:00:00Z'))
    const expected = new Date().getTimezoneOffset() < 0 ? '2026-03-19' : '2026-03-18'
    expect(parseDateQuery('오늘 메모')).toMatchObject({ dateStart: expected, dateEnd: expected })
  })
})

describe('stripDateVocabulary', () => {
  it.each([
    ['어제 오후에 쓴 배포 메모', '배포 메모'],
    ['최근 주말에 수정한 일정', '일정'],
    ['월요일 아침 회의', '회의'],
    ['배포 절차', '배포 절차'],
  ])('%j → %j', (text, stripped) => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(NOW)
    expect(stripDateVocabulary(text)).toBe(stripped)
    vi.useRealTimers()
  })
})
