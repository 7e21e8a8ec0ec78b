/// The strip on a resizable panel's right edge: dragging, a double click (the default width) or the
/// arrow keys change the width. The drag stores its width only when the pointer moved.
import { useEffect, useRef, type KeyboardEvent, type PointerEvent } from 'react'
import type { PanelWidthBounds } from './panelWidth'

export interface PanelResizerProps {
  className: string
  label: string
  /// Put on the document element while dragging.
  resizingClass: string
  bounds: PanelWidthBounds
  step: number
  width: number
  max: number
  /// A new width; store says whether it becomes the stored preference.
  onWidth(width: number, store: boolean): void
}

export function PanelResizer({ className, label, resizingClass, bounds, step, width, max, onWidth }: PanelResizerProps) {
  const drag = useRef<{ x: number; width: number; last: number; moved: boolean } | null>(null)

  useEffect(() => () => document.documentElement.classList.remove(resizingClass), [resizingClass])

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return
    event.preventDefault()
    event.stopPropagation()
    event.currentTarget.setPointerCapture?.(event.pointerId)
    drag.current = { x: event.clientX, width, last: width, moved: false }
    document.documentElement.classList.add(resizingClass)
  }
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return
    drag.current.last = drag.current.width + (event.clientX - drag.current.x)
    drag.current.moved = true
    onWidth(drag.current.last, false)
  }
  const end = () => {
    const current = drag.current
    if (!current) return
    drag.current = null
    document.documentElement.classList.remove(resizingClass)
    if (current.moved) onWidth(current.last, true)
  }
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return
    event.preventDefault()
    // Arrow keys of trees and boards listen on the window; these belong to the resizer.
    event.stopPropagation()
    onWidth(width + (event.key === 'ArrowLeft' ? -step : step), true)
  }

  return (
    <div
      className={className}
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={width}
      aria-valuemin={bounds.min}
      aria-valuemax={max}
      title="드래그해서 폭 조절, 더블클릭하면 기본 폭"
      tabIndex={0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
      onDoubleClick={() => onWidth(bounds.fallback, true)}
      onKeyDown={onKeyDown}
    />
  )
}
