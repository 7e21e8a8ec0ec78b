/// A tooltip that follows the pointer and stays inside the window.
import { useCallback, useState, type MouseEvent } from 'react'

export const TOOLTIP_WIDTH = 190
export const LINE_HEIGHT = 17
const GAP_X = 14
const GAP_Y = 12
const PADDING = 14

export interface CursorTooltip {
  lines: readonly string[]
  left: number
  top: number
}

/// Right of and below the pointer, or left of and above it where the window's edge would cut it.
export function tooltipPosition(x: number, y: number, lineCount: number, viewport: { width: number; height: number }): { left: number; top: number } {
  const height = LINE_HEIGHT * lineCount + PADDING
  const left = x + GAP_X + TOOLTIP_WIDTH > viewport.width ? x - GAP_X - TOOLTIP_WIDTH : x + GAP_X
  const top = y + GAP_Y + height > viewport.height ? y - GAP_Y - height : y + GAP_Y
  return { left, top }
}

export function useCursorTooltip(): { tooltip: CursorTooltip | null; show(event: MouseEvent, lines: readonly string[]): void; hide(): void } {
  const [tooltip, setTooltip] = useState<CursorTooltip | null>(null)
  const show = useCallback((event: MouseEvent, lines: readonly string[]) => {
    const place = tooltipPosition(event.clientX, event.clientY, lines.length, { width: window.innerWidth, height: window.innerHeight })
    setTooltip({ lines, ...place })
  }, [])
  const hide = useCallback(() => setTooltip(null), [])
  return { tooltip, show, hide }
}
