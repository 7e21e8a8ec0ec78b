/// Where a point of the screen falls on the month grid.

/// The `data-calendar-date` of the day cell of `grid` under the point, or null.
export function dateAt(grid: HTMLElement | null, x: number, y: number): string | null {
  if (!grid) return null
  for (const cell of grid.querySelectorAll<HTMLElement>('[data-calendar-date]')) {
    const box = cell.getBoundingClientRect()
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return cell.dataset.calendarDate ?? null
  }
  return null
}

export interface AnchorRect {
  top: number
  left: number
  bottom: number
  right: number
}

export function cellAnchor(element: Element): AnchorRect {
  const { top, left, bottom, right } = element.getBoundingClientRect()
  return { top, left, bottom, right }
}
