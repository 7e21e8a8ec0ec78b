import { describe, expect, it } from 'vitest'
import { itemColorAt, itemColorOf, sortItemsForList } from './noteListOrder'
import { noteRowTitle, noteSubline } from './NoteRow'

const card = (id: number, created_at: string | null, hidden = false) => ({ id, created_at, hidden })

describe('phone note list order and colours', () => {
  it('puts the newest first and breaks ties by the larger id', () => {
    const cards = [card(1, '2026-01-02 09:00:00'), card(2, '2026-01-03 09:00:00'), card(3, '2026-01-02 09:00:00'), card(4, null)]
    expect(sortItemsForList(cards).map((c) => c.id)).toEqual([2, 3, 1, 4])
  })

  it('gives a card the colour of its row among the cards with the same hidden flag', () => {
    const cards = [card(1, '2026-01-01'), card(2, '2026-01-05', true), card(3, '2026-01-03'), card(4, '2026-01-04', true)]
    expect(itemColorOf(cards, cards[0])).toBe(itemColorAt(1))
    expect(itemColorOf(cards, cards[1])).toBe(itemColorAt(0))
    expect(itemColorOf(cards, cards[3])).toBe(itemColorAt(1))
    expect(itemColorOf(cards, { id: 99, hidden: false })).toBe(itemColorAt(0))
    expect(itemColorAt(12)).toBe(itemColorAt(2))
  })
})

describe('phone note row texts', () => {
  it.each([
    ['a todo shows its first entry, first line', { kind: 'todo', title: '장보기', content: '- [ ] 우유\n  두 통\n- [x] 빵' }, '우유'],
    ['a todo without entries shows its title', { kind: 'todo', title: '장보기', content: '' }, '장보기'],
    ['a memo shows its title', { kind: 'memo', title: '회의', content: '- [ ] 안건' }, '회의'],
    ['a card without either', { kind: 'memo', title: '', content: '' }, '(제목 없음)'],
  ])('title: %s', (_, item, expected) => expect(noteRowTitle(item)).toBe(expected))

  it('drops checkbox marks and the checklist dates from the subline and cuts it to 60 characters', () => {
    const content = '- [x] 우유 <!--created:2026-01-01T09:00:00--> <!--done:2026-01-02T10:00:00-->\n* [ ] 빵 <!--due:2026-01-09-->\n[X] 잼'
    expect(noteSubline(content)).toBe('우유\n빵\n잼')
    expect(noteSubline('가'.repeat(80))).toHaveLength(60)
  })
})
