/// Dragging the card editor's frame across the board and resizing it by its handle.
import { useRef, type PointerEvent } from 'react'
import type { Rect } from '../board/boardGeometry'
import { movedFrame, resizedFrame } from './editorGeometry'

export interface FrameDragDeps {
  rect: Rect
  zoom: number
  enabled: boolean
  onMove?: (x: number, y: number) => void
  onResize?: (w: number, h: number) => void
  onResizeEnd?: () => void
}

// Presses on these edit or open something; they never move the frame.
const OWN_PRESS_SELECTOR =
  'input, textarea, button, a, label, mark.saved-term, .md-preview, .md-live, .board-memo-view, .saved-term-chip, .board-memo-popover'

export function useFrameDrag(deps: FrameDragDeps) {
  const press = useRef<{ kind: 'move' | 'resize'; sx: number; sy: number; start: Rect } | null>(null)
  const latest = useRef(deps)
  latest.current = deps

  const begin = (event: PointerEvent<HTMLElement>, kind: 'move' | 'resize') => {
    event.currentTarget.setPointerCapture?.(event.pointerId)
    press.current = { kind, sx: event.clientX, sy: event.clientY, start: { ...latest.current.rect } }
  }

  return {
    onFramePointerDown(event: PointerEvent<HTMLElement>) {
      if (event.button !== 0 || !latest.current.enabled) return
      if ((event.target as Element).closest(OWN_PRESS_SELECTOR)) return
      begin(event, 'move')
    },
    onHandlePointerDown(event: PointerEvent<HTMLElement>) {
      if (event.button !== 0) return
      event.stopPropagation()
      begin(event, 'resize')
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      const current = press.current
      if (!current) return
      const dx = event.clientX - current.sx
      const dy = event.clientY - current.sy
      if (current.kind === 'move') {
        const { x, y } = movedFrame(current.start, dx, dy, latest.current.zoom)
        latest.current.onMove?.(x, y)
      } else {
        const { w, h } = resizedFrame(current.start, dx, dy)
        latest.current.onResize?.(w, h)
      }
    },
    onPointerUp() {
      const current = press.current
      press.current = null
      if (current?.kind === 'resize') latest.current.onResizeEnd?.()
    },
  }
}
