/// The canvas area the board draws cards in, following scrolling, zoom and the scroll box's size.
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react'
import type { Rect } from './boardGeometry'
import { drawnArea, sameArea, viewportOf } from './boardViewport'

/// Before the first measurement nothing is drawn; the measurement runs before the first paint.
const UNMEASURED: Rect = { x: 0, y: 0, w: 0, h: 0 }

/// Answers the area (null: draw every card) and `measure`, for the scroll box's scroll events.
export function useDrawnArea(scrollRef: RefObject<HTMLElement | null>, zoom: number) {
  const [area, setArea] = useState<Rect | null>(UNMEASURED)
  const measure = useCallback(() => {
    const scroll = scrollRef.current
    if (!scroll) return
    const next = drawnArea(viewportOf(scroll), zoom)
    setArea((current) => (sameArea(current, next) ? current : next))
  }, [scrollRef, zoom])

  useLayoutEffect(measure, [measure])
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
  return { area, measure }
}
