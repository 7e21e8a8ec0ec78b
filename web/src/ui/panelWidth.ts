/// Widths of resizable side panels: a stored preference per panel, clamped to the room there is.

export interface PanelWidthBounds {
  /// Local-storage key of the preferred width.
  key: string
  fallback: number
  min: number
  max: number
}

export const SIDEBAR_WIDTH_BOUNDS: PanelWidthBounds = { key: 'task_sidebar_width', fallback: 300, min: 180, max: 560 }
export const FILE_LIST_WIDTH_SPEC: PanelWidthBounds = { key: 'task_file_list_width', fallback: 231, min: 160, max: 480 }

/// The stored text as a width: null when missing, blank, not a finite number or not above 0.
export function parsePanelWidth(text: string | null | undefined): number | null {
  if (text === null || text === undefined || text.trim() === '') return null
  const value = Number(text)
  if (!Number.isFinite(value)) return null
  const rounded = Math.round(value)
  return rounded > 0 ? rounded : null
}

/// The width kept between its minimum and the smaller of its maximum and the room; a width
/// that is not a finite number gives the fallback, within the same bounds.
export function clampPanelWidth(bounds: PanelWidthBounds, width: number, room: number = bounds.max): number {
  const upper = Math.max(bounds.min, Math.min(bounds.max, room))
  if (!Number.isFinite(width)) return Math.min(bounds.fallback, upper)
  return Math.min(upper, Math.max(bounds.min, Math.round(width)))
}

/// The stored preference, or null when there is none or storage cannot be read.
export function readStoredPanelWidth(bounds: PanelWidthBounds): number | null {
  try {
    return parsePanelWidth(localStorage.getItem(bounds.key))
  } catch {
    return null
  }
}

/// Stores the clamped width as the preference and answers it; a failed write is ignored.
export function savePanelWidth(bounds: PanelWidthBounds, width: number, room?: number): number {
  const clamped = clampPanelWidth(bounds, width, room)
  try {
    localStorage.setItem(bounds.key, String(clamped))
  } catch {
    // Private modes may refuse storage; the width still applies for this run.
  }
  return clamped
}
