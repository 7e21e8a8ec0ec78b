/// Widgets folded to their title bar on narrow phone screens, kept in local storage.
import { WIDGET_IDS, type HomeWidgetId } from './homeLayout'

export const COLLAPSED_STORAGE_KEY = 'home_card_collapsed'

/// The stored JSON array as a set of widget ids; anything else is dropped.
export function parseCollapsedWidgets(text: string | null): Set<HomeWidgetId> {
  if (!text) return new Set()
  try {
    const data: unknown = JSON.parse(text)
    if (!Array.isArray(data)) return new Set()
    return new Set(data.filter((id): id is HomeWidgetId => WIDGET_IDS.includes(id as HomeWidgetId)))
  } catch {
    return new Set()
  }
}

export function readCollapsedWidgets(): Set<HomeWidgetId> {
  try {
    return parseCollapsedWidgets(localStorage.getItem(COLLAPSED_STORAGE_KEY))
  } catch {
    return new Set()
  }
}

export function toggleCollapsedWidget(set: ReadonlySet<HomeWidgetId>, id: HomeWidgetId): Set<HomeWidgetId> {
  const next = new Set(set)
  if (next.has(id)) next.delete(id)
  else next.add(id)
  return next
}

export function saveCollapsedWidgets(set: ReadonlySet<HomeWidgetId>): void {
  try {
    localStorage.setItem(COLLAPSED_STORAGE_KEY, JSON.stringify([...set]))
  } catch {
    // A full or blocked storage only forgets the folding.
  }
}
