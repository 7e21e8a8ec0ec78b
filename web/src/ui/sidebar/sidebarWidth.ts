/// The sidebar's width rule: at most half the window, between 180 and 560 px.
import { clampPanelWidth, readStoredPanelWidth, savePanelWidth, SIDEBAR_WIDTH_BOUNDS } from '../panelWidth'

/// How far the arrow keys move the resizer.
export const SIDEBAR_WIDTH_STEP = 16

/// The largest width allowed in a window this wide (1920 when there is no window).
export function sidebarWidthMax(windowWidth: number = typeof window === 'undefined' ? 1920 : window.innerWidth): number {
  return Math.max(SIDEBAR_WIDTH_BOUNDS.min, Math.min(SIDEBAR_WIDTH_BOUNDS.max, Math.floor(windowWidth * 0.5)))
}

export function clampSidebarWidth(width: number, windowWidth?: number): number {
  return clampPanelWidth(SIDEBAR_WIDTH_BOUNDS, width, sidebarWidthMax(windowWidth))
}

/// The preferred width, or null when none is stored.
export function readStoredSidebarWidth(): number | null {
  return readStoredPanelWidth(SIDEBAR_WIDTH_BOUNDS)
}

/// Stores the clamped width and answers it.
export function saveSidebarWidth(width: number): number {
  return savePanelWidth(SIDEBAR_WIDTH_BOUNDS, width, sidebarWidthMax())
}
