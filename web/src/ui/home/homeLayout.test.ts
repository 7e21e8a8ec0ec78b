import { describe, expect, it } from 'vitest'
import { parseCollapsedWidgets, toggleCollapsedWidget } from './collapsedWidgets'
import {
  canDropHomeWidget,
  DEFAULT_HOME_LAYOUT,
  dropHomeWidget,
  homeWidgetPlacements,
  homeWidgetVisualOrder,
  moveHomeWidgetInStack,
  moveHomeWidgetInStackSkipping,
  parseHomeDashboardLayout,
  serializeHomeDashboardLayout,
  type HomeDashboardLayout,
  type HomeWidgetId,
} from './homeLayout'

const layout = (calendarSide: 'left' | 'right', cards = 'todos briefing favorites memos'): HomeDashboardLayout =>
  ({ version: 2, calendarSide, cards: cards.split(' ') }) as HomeDashboardLayout
// "L: todos briefing favorites memos" — the side and the card order in one line.
const text = (value: HomeDashboardLayout | null) => (value ? `${value.calendarSide === 'left' ? 'L' : 'R'}: ${value.cards.join(' ')}` : 'null')

describe('parseHomeDashboardLayout', () => {
  it.each([
    ['version 2 kept', '{"version":2,"calendarSide":"right","cards":["memos","todos","briefing","favorites"]}', 'R: memos todos briefing favorites'],
    ['version 1 bottom-right', '{"version":1,"calendarSlot":"bottom-right","cards":["memos","todos","favorites","briefing"]}', 'R: memos todos favorites briefing'],
    ['version 1 top-left', '{"version":1,"calendarSlot":"top-left","cards":["memos","todos","favorites","briefing"]}', 'L: memos todos favorites briefing'],
    ['a card missing', '{"version":2,"calendarSide":"right","cards":["memos","todos","favorites"]}', 'L: todos briefing favorites memos'],
    ['a card repeated', '{"version":2,"calendarSide":"right","cards":["memos","todos","favorites","memos"]}', 'L: todos briefing favorites memos'],
    ['an unknown side', '{"version":2,"calendarSide":"top","cards":["memos","todos","favorites","briefing"]}', 'L: todos briefing favorites memos'],
    ['an unknown slot', '{"version":1,"calendarSlot":"middle","cards":["memos","todos","favorites","briefing"]}', 'L: todos briefing favorites memos'],
    ['not JSON', 'garbage', 'L: todos briefing favorites memos'],
    ['JSON null', 'null', 'L: todos briefing favorites memos'],
  ])('%s', (_name, stored, expected) => {
    expect(text(parseHomeDashboardLayout(stored))).toBe(expected)
  })

  it('writes version 2 and reads it back unchanged', () => {
    const value = layout('right', 'favorites memos todos briefing')
    expect(JSON.parse(serializeHomeDashboardLayout(value))).toEqual({ version: 2, calendarSide: 'right', cards: value.cards })
    expect(parseHomeDashboardLayout(serializeHomeDashboardLayout(value))).toEqual(value)
  })
})

describe('placement', () => {
  it('puts the calendar over four rows and the shown cards in the other column', () => {
    expect(homeWidgetPlacements(layout('right'), ['briefing'])).toEqual({
      calendar: { column: 2, row: 1, rowSpan: 4 },
      todos: { column: 1, row: 1, rowSpan: 1 },
      favorites: { column: 1, row: 2, rowSpan: 1 },
      memos: { column: 1, row: 3, rowSpan: 1 },
    })
    expect(homeWidgetVisualOrder(layout('right'), ['briefing'])).toEqual(['todos', 'favorites', 'memos', 'calendar'])
  })
})

describe('moves', () => {
  it.each<[string, HomeDashboardLayout, HomeWidgetId, HomeWidgetId, boolean, string]>([
    ['a card onto the calendar', layout('left'), 'memos', 'calendar', false, ''],
    ['a card onto itself', layout('left'), 'memos', 'memos', false, ''],
    ['two cards swap', layout('left'), 'memos', 'todos', true, 'L: memos briefing favorites todos'],
    ['the calendar onto a card on the right', layout('left'), 'calendar', 'favorites', true, 'R: todos briefing favorites memos'],
    ['the calendar onto a card on its own side', layout('right'), 'calendar', 'todos', true, 'L: todos briefing favorites memos'],
  ])('drop: %s', (_name, start, source, target, allowed, expected) => {
    expect(canDropHomeWidget(source, target)).toBe(allowed)
    if (allowed) expect(text(dropHomeWidget(start, source, target as 'todos'))).toBe(expected)
  })

  it.each<[string, HomeDashboardLayout, HomeWidgetId, 1 | -1, HomeWidgetId[], string]>([
    ['first card up past the calendar', layout('left'), 'todos', -1, [], 'null'],
    ['calendar down goes right', layout('left'), 'calendar', 1, [], 'R: todos briefing favorites memos'],
    ['calendar left when already left', layout('left'), 'calendar', -1, [], 'null'],
    ['last card down past the calendar', layout('right'), 'memos', 1, [], 'null'],
    ['a card down', layout('left'), 'todos', 1, [], 'L: briefing todos favorites memos'],
    ['a card down over the hidden briefing', layout('left'), 'todos', 1, ['briefing'], 'L: briefing favorites todos memos'],
    ['last shown card down with only hidden cards below', layout('left', 'todos favorites memos briefing'), 'memos', 1, ['briefing'], 'null'],
  ])('stack: %s', (_name, start, id, direction, hidden, expected) => {
    const before = JSON.stringify(start)
    expect(text(moveHomeWidgetInStackSkipping(start, id, direction, hidden))).toBe(expected)
    expect(JSON.stringify(start)).toBe(before)
  })

  it('the plain move equals the skipping move without hidden ids', () => {
    expect(moveHomeWidgetInStack(DEFAULT_HOME_LAYOUT, 'favorites', -1)).toEqual(moveHomeWidgetInStackSkipping(DEFAULT_HOME_LAYOUT, 'favorites', -1, []))
  })
})

describe('collapsed widgets', () => {
  it.each([
    ['["calendar","memos","nope",3]', ['calendar', 'memos']],
    ['{"calendar":true}', []],
    ['broken', []],
    [null, []],
  ])('reads %s', (stored, expected) => {
    expect([...parseCollapsedWidgets(stored)]).toEqual(expected)
  })

  it('toggles into a new set', () => {
    const start = new Set<HomeWidgetId>(['memos'])
    expect([...toggleCollapsedWidget(start, 'todos')]).toEqual(['memos', 'todos'])
    expect([...toggleCollapsedWidget(start, 'memos')]).toEqual([])
    expect([...start]).toEqual(['memos'])
  })
})
