import { describe, expect, it } from 'vitest'
import { useTestKit } from '../../data/testing/testKit'
import { useFakeUtilityAi } from '../testing/fakeUtilityAi'
import { NOT_JSON_ERROR } from '../llmClient'
import { eventBaseDate, generateEventFromNote, generateNoteTitle, generateTodoChecklist, organizeMeetingNotes } from './noteGeneration'
import { normalizeEventGenList, normalizeTodoGen, sanitizeGeneratedTitle, validDate, validTime } from './noteGenValidation'

describe('sanitizeGeneratedTitle', () => {
  it.each([
    ['「주간 회의」\n설명입니다', '주간 회의'],
    ['  "배포 계획"  ', '배포 계획'],
    ["'『분기 목표』'", '『분기 목표』'],
    ['\n\n', ''],
  ])('%j gives %j', (answer, title) => expect(sanitizeGeneratedTitle(answer)).toBe(title))
})

describe('normalizeTodoGen', () => {
  it('keeps 20 of 25 distinct items, each duplicate once, and takes the first item as a missing title', () => {
    const items = Array.from({ length: 25 }, (_, n) => `할 일 ${n}`)
    expect(normalizeTodoGen({ title: ' 목록 ', items }).items).toEqual(items.slice(0, 20))
    expect(normalizeTodoGen({ items: [' 점검하기 ', '점검하기', '', 3, '보고하기'] })).toEqual({ title: '점검하기', items: ['점검하기', '보고하기'] })
  })

  it.each([[{ title: 'x' }], [[{ items: ['a'] }]], [null], [{ items: ['  '] }]])('refuses %j', (value) => {
    expect(() => normalizeTodoGen(value)).toThrow('할 일을 추출하지 못했습니다')
  })
})

describe('dates and times', () => {
  it.each([
    ['2026-02-28', '2026-02-28'],
    ['2026-02-30', null],
    ['2024-02-29', '2024-02-29'],
    ['2026-2-01', null],
    [' 2026-12-31 ', '2026-12-31'],
  ])('validDate(%j)', (text, date) => expect(validDate(text)).toBe(date))

  it.each([
    ['9:05', '09:05'],
    ['23:59', '23:59'],
    ['24:00', null],
    ['25:00', null],
    ['12:60', null],
    ['noon', null],
  ])('validTime(%j)', (text, time) => expect(validTime(text)).toBe(time))
})

describe('normalizeEventGenList', () => {
  const event = (fields: Record<string, unknown>) => ({ title: '회의', date: '2026-03-02', start: null, end: null, location: '', ...fields })

  it.each([
    ['an answer without a list is one event', { title: ' 회의 ', date: '2026-03-02', location: ' 3층 ' }, [event({ location: '3층' })]],
    ['found false gives none', { found: false, events: [event({})] }, []],
    ['an hour of 25 drops the event', { events: [event({ start: '25:00' }), event({ title: '점심' })] }, [event({ title: '점심' })]],
    ['an unreadable end ends an hour after the start', { events: [event({ start: '14:00', end: 'later' })] }, [event({ start: '14:00', end: '15:00' })]],
    ['a start at 23:30 has no end', { events: [event({ start: '23:30' })] }, [event({ start: '23:30', end: null })]],
    ['entries without a title or a real date are dropped', { events: [event({ title: ' ' }), event({ date: '2026-13-01' }), event({ found: false })] }, []],
    ['a list answer is no answer', [event({})], []],
  ])('%s', (_name, answer, events) => expect(normalizeEventGenList(answer)).toEqual(events))

  it('keeps at most ten events', () => {
    const events = Array.from({ length: 12 }, (_, n) => event({ title: `일정 ${n}` }))
    expect(normalizeEventGenList({ events }).map((entry) => entry.title)).toEqual(events.slice(0, 10).map((entry) => entry.title))
  })
})

describe('eventBaseDate', () => {
  it.each([
    ['2026-03-04 10:00:00', '2026-03-04 (수)'],
    ['2026-03-08T23:00:00', '2026-03-08 (일)'],
    ['not a date', '2026-05-01 (금)'],
    [null, '2026-05-01 (금)'],
  ])('%j', (createdAt, base) => expect(eventBaseDate(createdAt, new Date(2026, 4, 1, 12))).toBe(base))
})

describe('with the utility AI', () => {
  const ai = useFakeUtilityAi(useTestKit())
  const bodies = () => ai.fake().chats.map((chat) => chat.body)

  it.each([
    [500, 2048],
    [10_000, 8192],
    [3000, 6000],
  ])('organises %i characters with a limit of %i tokens', async (length, limit) => {
    ai.fake().script({ systemPrefix: '너는 급하게' }, { content: '## 정리' })
    expect(await organizeMeetingNotes('가'.repeat(length))).toEqual({ content: '## 정리', title: '' })
    expect(bodies()).toHaveLength(1)
    expect(bodies()[0]).toMatchObject({ max_tokens: limit, temperature: 0.3 })
  })

  it('organises with a preset instruction and titles the organised text, a failed title giving ""', async () => {
    ai.fake().script({ systemPrefix: '너는 사용자가' }, { content: '정리된 본문' })
    ai.fake().script({ systemPrefix: '너는 메모의 제목' }, { content: '「주간 회의」\n다른 줄' })
    expect(await organizeMeetingNotes('메모', '  표로 정리  ', { generateTitle: true })).toEqual({ content: '정리된 본문', title: '주간 회의' })
    expect(bodies()[0].messages[0].content).toContain('지침:\n표로 정리\n\n공통 규칙:')
    expect(bodies()[1].messages[1].content).toBe('다음 내용의 제목을 지어줘:\n\n정리된 본문')
    ai.fake().script({ systemPrefix: '너는 메모의 제목' }, { content: '  ' })
    expect(await organizeMeetingNotes('메모', '표로 정리', { generateTitle: true })).toEqual({ content: '정리된 본문', title: '' })
    await expect(generateNoteTitle('메모')).rejects.toThrow('제목을 만들지 못했습니다')
  })

  it('sends only the first 2,000 characters for a title', async () => {
    ai.fake().script({}, { content: '제목' })
    await generateNoteTitle('a'.repeat(2500))
    expect(bodies()[0]).toMatchObject({ max_tokens: 128 })
    expect(bodies()[0].messages[1].content).toBe(`다음 내용의 제목을 지어줘:\n\n${'a'.repeat(2000)}`)
  })

  it('throws the not-JSON error of a todo answer and the check error of one without items', async () => {
    ai.fake().script({}, { content: 'no json here' })
    await expect(generateTodoChecklist('x')).rejects.toThrow(NOT_JSON_ERROR)
    ai.fake().script({}, { content: '```json\n{"title":"t"}\n```' })
    await expect(generateTodoChecklist('x')).rejects.toThrow('할 일을 추출하지 못했습니다')
  })

  it('resolves events against the card creation date and refuses a note without dates', async () => {
    ai.fake().script({}, { content: JSON.stringify({ found: true, events: [{ title: '배포', date: '2026-03-05', start: '15:00', end: null, location: '' }] }) })
    expect(await generateEventFromNote('', '내일 오후 3시 배포', '2026-03-04 09:00:00')).toEqual([
      { title: '배포', date: '2026-03-05', start: '15:00', end: '16:00', location: '' },
    ])
    expect(bodies()[0].messages[1].content).toBe('기준일: 2026-03-04 (수)\n메모 제목: (없음)\n\n다음 메모에서 일정을 모두 추출해줘:\n\n내일 오후 3시 배포')
    expect(bodies()[0].max_tokens).toBe(1024)
    ai.fake().script({}, { content: '{"found": false}' })
    await expect(generateEventFromNote('t', 'b', null)).rejects.toThrow('메모에서 날짜를 찾지 못했습니다')
  })
})
