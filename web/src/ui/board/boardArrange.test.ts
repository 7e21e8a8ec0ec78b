import { describe, expect, it } from 'vitest'
import { arrangeInView, cardComparator } from './boardArrange'

const card = (id: number, title: string, created_at: string | null) => ({ id, title, created_at })
const order = (list: ReturnType<typeof card>[], compare: ReturnType<typeof cardComparator>) => [...list].sort(compare).map((c) => c.id)

describe('sort comparators', () => {
  it('orders the times of one day whatever form the row holds', () => {
    const cards = [
      card(1, '', '2024-05-01 10:00:00'),
      card(2, '', '2024-05-01T09:00:00'),
      card(3, '', '2024-04-30 23:59:59'),
      card(4, '', '2024-05-01T11:30:00'),
    ]
    expect(order(cards, cardComparator('date', 1))).toEqual([3, 2, 1, 4])
    expect(order(cards, cardComparator('date', -1))).toEqual([4, 1, 2, 3])
  })

  it('breaks ties by id, in the same direction as the sort', () => {
    const cards = [card(5, 'b', '2024-01-01 00:00:00'), card(2, 'a', '2024-01-01T00:00:00'), card(9, 'c', null), card(1, 'd', null)]
    expect(order(cards, cardComparator('date', 1))).toEqual([1, 9, 2, 5])
    expect(order(cards, cardComparator('date', -1))).toEqual([5, 2, 9, 1])
  })

  it('sorts titles in Korean order, ties by id', () => {
    const cards = [card(1, '하늘', null), card(2, '가방', null), card(3, '나무', null), card(4, '가방', null), card(5, '다리', null)]
    expect(order(cards, cardComparator('title', 1))).toEqual([2, 4, 3, 5, 1])
    expect(order(cards, cardComparator('title', -1))).toEqual([1, 5, 3, 4, 2])
  })
})

describe('arranging into the view', () => {
  const view = { scrollLeft: 200, scrollTop: 100, clientWidth: 585, clientHeight: 600 }

  it('packs the strip from the visible corner, below the top bar', () => {
    const placed = arrangeInView(
      [
        { id: 1, w: 260, h: 90 },
        { id: 2, w: 260, h: 90 },
        { id: 3, w: 260, h: 90 },
      ],
      view,
      1,
      50,
    )
    // Strip 585 - 40 = 545: the second card widens by 5; the top offset is the bar's bottom plus the gap.
    expect([...placed]).toEqual([
      [1, { x: 220, y: 160, w: 260, h: 90 }],
      [2, { x: 490, y: 160, w: 265, h: 90 }],
      [3, { x: 220, y: 260, w: 260, h: 90 }],
    ])
  })

  it('keeps at least the margin above and the card width across at a high zoom', () => {
    const placed = arrangeInView([{ id: 1, w: 400, h: 90 }], { scrollLeft: 0, scrollTop: 0, clientWidth: 300, clientHeight: 300 }, 1.5, 0)
    expect(placed.get(1)).toEqual({ x: 20, y: 20, w: 260, h: 90 })
  })
})
