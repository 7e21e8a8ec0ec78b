/// The canvas area the board draws cards in, following scrolling, zoom and the scroll box's size.
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react'
import { visibleArea, type Rect } from './boardGeometry'
import { drawnArea, isDrawn, sameArea, viewportOf } from './boardViewport'

/// Before the first measurement nothing is drawn; the measurement runs before the first paint.
const UNMEASURED: Rect = { x: 0, y: 0, w: 0, h: 0 }

// Runs `then` once the frame being prepared has been painted: a frame callback runs before the paint,
// a task queued from it after.
function afterNextPaint(then: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined
  if (typeof requestAnimationFrame !== 'function') {
    timer = setTimeout(then, 0)
    return () => clearTimeout(timer)
  }
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(then, 0)
  })
  return () => {
    cancelAnimationFrame(frame)
    clearTimeout(timer)
  }
}

/// Answers the area (null: draw every card), `measure`, for the scroll box's scroll events,
/// `waitsForPaint`: whether a drawn card lies off screen while the board's first frame is painted,
/// so that the frame holds the cards on screen only and the margin's cards follow right after, and
/// `painted`: whether that frame has been painted.
export function useDrawnArea(scrollRef: RefObject<HTMLElement | null>, zoom: number) {
  const [area, setArea] = useState<Rect | null>(UNMEASURED)
  const [onScreen, setOnScreen] = useState<Rect | null>(null)
  const [painted, setPainted] = useState(false)
  const measure = useCallback(() => {
    const scroll = scrollRef.current
    if (!scroll) return
    const view = viewportOf(scroll)
    const next = drawnArea(view, zoom)
    setArea((current) => (sameArea(current, next) ? current : next))
    const shown = next === null ? null : visibleArea(view, zoom)
    setOnScreen((current) => (sameArea(current, shown) ? current : shown))
  }, [scrollRef, zoom])

  useLayoutEffect(measure, [measure])
  useEffect(() => afterNextPaint(() => setPainted(true)), [])
  useEffect(() => {
    const scroll = scrollRef.current
    window.addEventListener('resize', measure)
    const observer = typeof ResizeObserver === 'undefined' || !scroll ? null : new ResizeObserver(measure)
    if (scroll) observer?.observe(scroll)
    return () => {
      window.removeEventListener('resize', measure)
      observer?.disconnect()
    }
  }, [scrollRef, measure])
  const waitsForPaint = (rect: Rect) => !painted && !isDrawn(rect, onScreen)
  return { area, measure, waitsForPaint, painted }
}
