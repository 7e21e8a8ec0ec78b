import { useEffect, useRef, type KeyboardEvent, type PointerEvent } from 'react'
import { SIDEBAR_WIDTH_BOUNDS } from '../panelWidth'
import { SIDEBAR_WIDTH_STEP } from './sidebarWidth'

const RESIZING_CLASS = 'task-sidebar-resizing'

interface SidebarResizerProps {
  width: number
  max: number
  /// A new width; store says whether it becomes the stored preference.
  onWidth(width: number, store: boolean): void
}

/// The strip on the sidebar's right edge: drag, double-click or arrow keys change the width.
export function SidebarResizer({ width, max, onWidth }: SidebarResizerProps) {
  const drag = useRef<{ x: number; width: number; last: number } | null>(null)

  useEffect(() => () => document.documentElement.classList.remove(RESIZING_CLASS), [])

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return
    event.preventDefault()
    event.currentTarget.setPointerCapture?.(event.pointerId)
    drag.current = { x: event.clientX, width, last: width }
    document.documentElement.classList.add(RESIZING_CLASS)
  }
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return
    drag.current.last = drag.current.width + (event.clientX - drag.current.x)
    onWidth(drag.current.last, false)
  }
  const end = () => {
    if (!drag.current) return
    const last = drag.current.last
    drag.current = null
    document.documentElement.classList.remove(RESIZING_CLASS)
    onWidth(last, true)
  }
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return
    event.preventDefault()
    // The tree's arrow keys listen on the window; these belong to the resizer.
    event.stopPropagation()
    onWidth(width + (event.key === 'ArrowLeft' ? -SIDEBAR_WIDTH_STEP : SIDEBAR_WIDTH_STEP), true)
  }

  return (
    <div
      className="task-sidebar-resizer"
      role="separator"
      aria-orientation="vertical"
      aria-label="폴더 목록 폭 조절"
      aria-valuenow={width}
      aria-valuemin={SIDEBAR_WIDTH_BOUNDS.min}
      aria-valuemax={max}
      title="드래그해서 폭 조절, 더블클릭하면 기본 폭"
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
      onDoubleClick={() => onWidth(SIDEBAR_WIDTH_BOUNDS.fallback, true)}
      onKeyDown={onKeyDown}
    />
  )
}
