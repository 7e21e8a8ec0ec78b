/// The arrangement of the home dashboard: which side the calendar takes and the order of the four
/// cards in the other column. Every function returns a new record and leaves its input unchanged.

export type HomeCardId = 'todos' | 'briefing' | 'favorites' | 'memos'
export type HomeWidgetId = 'calendar' | HomeCardId
export type CalendarSide = 'left' | 'right'

export interface HomeDashboardLayout {
  version: 2
  calendarSide: CalendarSide
  cards: HomeCardId[]
}

export interface WidgetPlacement {
  column: 1 | 2
  row: number
  rowSpan: number
}

export const HOME_AUX_WIDGETS: readonly HomeCardId[] = ['todos', 'briefing', 'favorites', 'memos']
export const WIDGET_IDS: readonly HomeWidgetId[] = ['calendar', ...HOME_AUX_WIDGETS]
export const CALENDAR_SIDES: readonly CalendarSide[] = ['left', 'right']
export const LEGACY_CALENDAR_SLOTS = ['top-left', 'top-right', 'bottom-left', 'bottom-right'] as const
export const DEFAULT_HOME_LAYOUT: HomeDashboardLayout = { version: 2, calendarSide: 'left', cards: [...HOME_AUX_WIDGETS] }

function defaultLayout(): HomeDashboardLayout {
  return { ...DEFAULT_HOME_LAYOUT, cards: [...DEFAULT_HOME_LAYOUT.cards] }
}

function isCardList(value: unknown): value is HomeCardId[] {
  return (
    Array.isArray(value) &&
    value.length === HOME_AUX_WIDGETS.length &&
    HOME_AUX_WIDGETS.every((id) => value.filter((entry) => entry === id).length === 1)
  )
}

/// The stored text as a layout; a version-1 record is carried over, anything unusable is the default.
export function parseHomeDashboardLayout(text: string): HomeDashboardLayout {
  let data: unknown
  try {
    data = JSON.parse(text)
  } catch {
    return defaultLayout()
  }
  if (data === null || typeof data !== 'object') return defaultLayout()
  const { version, calendarSide, calendarSlot, cards } = data as Record<string, unknown>
  if (!isCardList(cards)) return defaultLayout()
  if (version === 2 && CALENDAR_SIDES.includes(calendarSide as CalendarSide)) {
    return { version: 2, calendarSide: calendarSide as CalendarSide, cards: [...cards] }
  }
  if (version === 1 && (LEGACY_CALENDAR_SLOTS as readonly unknown[]).includes(calendarSlot)) {
    return { version: 2, calendarSide: String(calendarSlot).endsWith('right') ? 'right' : 'left', cards: [...cards] }
  }
  return defaultLayout()
}

export function serializeHomeDashboardLayout(layout: HomeDashboardLayout): string {
  return JSON.stringify({ version: 2, calendarSide: layout.calendarSide, cards: layout.cards })
}

export function calendarPlacement(side: CalendarSide): WidgetPlacement {
  return { column: side === 'left' ? 1 : 2, row: 1, rowSpan: 4 }
}

/// Grid places of the shown widgets; hidden cards take no row.
export function homeWidgetPlacements(
  layout: HomeDashboardLayout,
  hidden: readonly HomeWidgetId[] = [],
): Partial<Record<HomeWidgetId, WidgetPlacement>> {
  const placements: Partial<Record<HomeWidgetId, WidgetPlacement>> = { calendar: calendarPlacement(layout.calendarSide) }
  const column = layout.calendarSide === 'left' ? 2 : 1
  layout.cards
    .filter((id) => !hidden.includes(id))
    .forEach((id, index) => (placements[id] = { column, row: index + 1, rowSpan: 1 }))
  return placements
}

/// Drawing and stacking order: the calendar first when it sits on the left, last when on the right.
export function homeWidgetVisualOrder(layout: HomeDashboardLayout, hidden: readonly HomeWidgetId[] = []): HomeWidgetId[] {
  const cards = layout.cards.filter((id) => !hidden.includes(id))
  return layout.calendarSide === 'left' ? ['calendar', ...cards] : [...cards, 'calendar']
}

export function swapHomeCards(layout: HomeDashboardLayout, a: HomeCardId, b: HomeCardId): HomeDashboardLayout {
  const cards = layout.cards.map((id) => (id === a ? b : id === b ? a : id))
  return { ...layout, cards }
}

export function moveHomeCalendar(layout: HomeDashboardLayout, placement: Pick<WidgetPlacement, 'column'>): HomeDashboardLayout {
  return { ...layout, cards: [...layout.cards], calendarSide: placement.column === 1 ? 'left' : 'right' }
}

/// Whether widget `source` may be dropped on `target`: never onto itself or onto the calendar.
export function canDropHomeWidget(source: HomeWidgetId | null, target: HomeWidgetId): boolean {
  return source !== null && source !== target && target !== 'calendar'
}

/// The layout after dropping `source` on the card `target`.
export function dropHomeWidget(layout: HomeDashboardLayout, source: HomeWidgetId, target: HomeCardId): HomeDashboardLayout {
  if (source === 'calendar') {
    const column = homeWidgetPlacements(layout)[target]!.column
    return moveHomeCalendar(layout, { column })
  }
  return swapHomeCards(layout, source, target)
}

/// One step up (−1) or down (+1) in stacking order; for the calendar −1 is left and +1 right.
export function moveHomeWidgetInStack(layout: HomeDashboardLayout, id: HomeWidgetId, direction: 1 | -1): HomeDashboardLayout | null {
  if (id === 'calendar') {
    const side: CalendarSide = direction > 0 ? 'right' : 'left'
    return side === layout.calendarSide ? null : { ...layout, cards: [...layout.cards], calendarSide: side }
  }
  const order = homeWidgetVisualOrder(layout)
  const neighbour = order[order.indexOf(id) + direction]
  if (neighbour === undefined || neighbour === 'calendar') return null
  return swapHomeCards(layout, id, neighbour)
}

/// The plain move, repeated over hidden widgets until the visible order changes.
export function moveHomeWidgetInStackSkipping(
  layout: HomeDashboardLayout,
  id: HomeWidgetId,
  direction: 1 | -1,
  hidden: readonly HomeWidgetId[],
): HomeDashboardLayout | null {
  if (hidden.length === 0) return moveHomeWidgetInStack(layout, id, direction)
  const visible = (candidate: HomeDashboardLayout) => homeWidgetVisualOrder(candidate, hidden).join(',')
  const start = visible(layout)
  let current = layout
  for (let step = 0; step < hidden.length + 1; step++) {
    const next = moveHomeWidgetInStack(current, id, direction)
    if (!next) return null
    if (visible(next) !== start) return next
    current = next
  }
  return null
}
