/// Rearranging by pointer on wide phone screens, where the browser's drag and drop is not used: the
/// handle captures the pointer, the slot under it is the drop target, and the scroll container
/// scrolls while the pointer rests near its top or bottom edge.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import type { HomeWidgetId } from './homeLayout'

export const AUTO_SCROLL_EDGE_PX = 56
export const AUTO_SCROLL_MAX_PX = 14

/// Pixels to scroll this frame for a pointer d px from the top edge and e px from the bottom one.
export function autoScrollStep(d: number, e: number): number {
  if (d < AUTO_SCROLL_EDGE_PX) return -Math.ceil(((AUTO_SCROLL_EDGE_PX - d) / AUTO_SCROLL_EDGE_PX) * AUTO_SCROLL_MAX_PX)
  if (e < AUTO_SCROLL_EDGE_PX) return Math.ceil(((AUTO_SCROLL_EDGE_PX - e) / AUTO_SCROLL_EDGE_PX) * AUTO_SCROLL_MAX_PX)
  return 0
}

function slotAt(x: number, y: number): HomeWidgetId | null {
  const slot = document.elementFromPoint(x, y)?.closest('[data-home-widget]')
  return (slot?.getAttribute('data-home-widget') as HomeWidgetId | undefined) ?? null
}

function scrollContainerOf(element: Element): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight - node.clientHeight > 1) return node
  }
  return null
}

export interface WidgetPointerDrag {
  source: HomeWidgetId | null
  target: HomeWidgetId | null
  handleProps(id: HomeWidgetId): {
    onPointerDown(event: ReactPointerEvent<HTMLElement>): void
    onPointerMove(event: ReactPointerEvent<HTMLElement>): void
    onPointerUp(event: ReactPointerEvent<HTMLElement>): void
    onPointerCancel(): void
    onContextMenu(event: React.MouseEvent): void
  }
}

export function useWidgetPointerDrag(
  enabled: boolean,
  canDrop: (source: HomeWidgetId | null, target: HomeWidgetId) => boolean,
  onDrop: (source: HomeWidgetId, target: HomeWidgetId) => void,
): WidgetPointerDrag {
  const [source, setSource] = useState<HomeWidgetId | null>(null)
  const [target, setTarget] = useState<HomeWidgetId | null>(null)
  const drag = useRef<{ source: HomeWidgetId; x: number; y: number; container: HTMLElement | null; frame: number } | null>(null)

  const end = useCallback(() => {
    if (drag.current) cancelAnimationFrame(drag.current.frame)
    drag.current = null
    setSource(null)
    setTarget(null)
  }, [])
  useEffect(() => end, [end])

  const targetAt = (x: number, y: number) => {
    const over = slotAt(x, y)
    setTarget(over && drag.current && canDrop(drag.current.source, over) ? over : null)
  }

  const scrollFrame = () => {
    const current = drag.current
    if (!current) return
    if (current.container) {
      const box = current.container.getBoundingClientRect()
      const step = autoScrollStep(current.y - box.top, box.bottom - current.y)
      const before = current.container.scrollTop
      if (step !== 0) current.container.scrollTop = before + step
      if (current.container.scrollTop !== before) targetAt(current.x, current.y)
    }
    current.frame = requestAnimationFrame(scrollFrame)
  }

  return {
    source,
    target,
    handleProps: (id) => ({
      onPointerDown(event) {
        if (!enabled || drag.current) return
        event.preventDefault()
        event.currentTarget.setPointerCapture?.(event.pointerId)
        drag.current = { source: id, x: event.clientX, y: event.clientY, container: scrollContainerOf(event.currentTarget), frame: 0 }
        drag.current.frame = requestAnimationFrame(scrollFrame)
        setSource(id)
        try {
          navigator.vibrate?.(15)
        } catch {
          // Devices without vibration simply stay still.
        }
      },
      onPointerMove(event) {
        if (!drag.current) return
        drag.current.x = event.clientX
        drag.current.y = event.clientY
        targetAt(event.clientX, event.clientY)
      },
      onPointerUp(event) {
        const current = drag.current
        if (!current) return
        const over = slotAt(event.clientX, event.clientY)
        end()
        if (over && canDrop(current.source, over)) requestAnimationFrame(() => requestAnimationFrame(() => onDrop(current.source, over)))
      },
      onPointerCancel: end,
      onContextMenu: (event) => event.preventDefault(),
    }),
  }
}
