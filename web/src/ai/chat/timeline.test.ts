import { describe, expect, it } from 'vitest'
import type { ResultCard } from './chatTool'
import { historyForModel } from './chatHistory'
import type { ChatMessageRecord } from './conversationStore'
import { appendTimelineCard, appendTimelineText, completeTimelineText, groupTimelineLookups, stripCardLinks, timelineAnswer,
  timelineLookupIsOpen, timelineLookupResultCount, type TimelineEntry } from './timeline'

const rows = (count: number): ResultCard => ({ kind: 'rows', title: 'r', rows: Array.from({ length: count }, (_, index) => ({ label: `${index}` })) })
const search = (items: number, related: number): ResultCard => ({ kind: 'search', data: { query: 'q', items: Array(items).fill({}), related: Array(related).fill({}) } })
const card = (id: string, value: ResultCard, step?: number): TimelineEntry => (step === undefined ? { type: 'card', id, card: value } : { type: 'card', id, card: value, step })
const text = (id: string): TimelineEntry => ({ type: 'text', id, content: id, phase: 'process' })

// "group(a,b)@2 entry(c)" for one assertion on the whole grouping.
function render(entries: TimelineEntry[]): string {
  return groupTimelineLookups(entries)
    .map((item) => (item.type === 'lookup-group' ? `group(${item.entries.map((entry) => entry.id).join(',')})@${item.step ?? '-'}` : `entry(${item.entry.id})`))
    .join(' ')
}

describe('timeline text', () => {
  it('appends chunks of one stream to one entry and starts a pending entry for a new stream', () => {
    let timeline: TimelineEntry[] = []
    timeline = appendTimelineText(timeline, 'step-0', '안녕')
    timeline = appendTimelineText(timeline, 'step-0', '하세요')
    timeline = appendTimelineText(timeline, 'step-0', '')
    timeline = appendTimelineCard(timeline, 'card-1', rows(1), 0)
    timeline = appendTimelineText(timeline, 'step-1', '답')
    timeline = completeTimelineText(timeline, 'step-0', 'process')
    timeline = completeTimelineText(timeline, 'step-1', 'answer')
    expect(timeline).toEqual([
      { type: 'text', id: 'step-0', content: '안녕하세요', phase: 'process' },
      { type: 'card', id: 'card-1', card: rows(1), step: 0 },
      { type: 'text', id: 'step-1', content: '답', phase: 'answer' },
    ])
    expect(timelineAnswer(timeline)).toBe('답')
  })
})

describe('lookup groups', () => {
  it.each([
    [[card('a', rows(1), 2), card('b', rows(1), 2), card('c', search(1, 0), 3)], 'group(a,b)@2 group(c)@3'],
    [[card('a', rows(1), 2), text('t'), card('b', rows(1), 2)], 'group(a)@2 entry(t) group(b)@2'],
    [[card('a', rows(1)), card('b', search(0, 0))], 'group(a,b)@-'],
    [[card('a', rows(1), 1), card('o', { kind: 'options', data: [] }, 1), card('b', rows(1), 1)], 'group(a)@1 entry(o) group(b)@1'],
  ])('%#: groups as %s', (entries, expected) => expect(render(entries)).toBe(expected))

  it('counts search hits with linked cards and list rows', () => {
    expect(timelineLookupResultCount([card('a', search(2, 1)), card('b', rows(3)), text('t')])).toBe(6)
  })

  it.each([
    [undefined, 2, 2, true, true],
    [undefined, 2, 3, true, false],
    [undefined, 2, 2, false, false],
    [false, 2, 2, true, false],
    [true, 1, null, false, true],
  ])('explicit %s, step %s, live step %s, live %s: open %s', (explicit, step, liveStep, live, open) => {
    expect(timelineLookupIsOpen(explicit, step, liveStep, live)).toBe(open)
  })
})

describe('copy and history', () => {
  it.each([
    ['a plain title', '[8월 배포](note://42)와 [링크](https://x.test)', '8월 배포와 [링크](https://x.test)'],
    ['a title in brackets', '먼저 [[할일] 보고서 제출](note://7)부터', '먼저 [할일] 보고서 제출부터'],
    ['escaped brackets', '[\\[할일\\] 보고서](note://7), [a \\] b](note://8)', '[할일] 보고서, a ] b'],
    ['brackets two deep', '[회의 [2차 [최종]]](note://9)', '회의 [2차 [최종]]'],
    ['two links on a line', '[[할일] A](note://1) · [[메모] B](note://2)', '[할일] A · [메모] B'],
    ['a bracketed word before a link', '[참고] [요약](note://3)', '[참고] 요약'],
    ['not a note link', '[[할일] A](https://x.test/1)', '[[할일] A](https://x.test/1)'],
  ])('reduces note links to their labels: %s', (_, text, copied) => {
    expect(stripCardLinks(text)).toBe(copied)
  })

  it('sends the last ten messages, options messages left out before counting', () => {
    const messages: ChatMessageRecord[] = Array.from({ length: 14 }, (_, index) =>
      index % 2 === 0 ? { role: 'user', content: `u${index}` } : { role: 'assistant', content: `a${index}`, timeline: [] },
    )
    expect(historyForModel(messages).map((message) => message.content)).toEqual(messages.slice(4).map((message) => message.content))
    const withOptions: ChatMessageRecord[] = [
      ...messages,
      { role: 'assistant', content: '골라 주세요', timeline: [card('o', { kind: 'options', data: [{ label: 'x', query: 'x' }] })] },
      { role: 'user', content: "'x' 메모를 찾아줘" },
    ]
    const sent = historyForModel(withOptions).map((message) => message.content)
    expect(sent).toHaveLength(10)
    expect(sent).not.toContain('골라 주세요')
    expect(sent.at(-1)).toBe("'x' 메모를 찾아줘")
  })
})
