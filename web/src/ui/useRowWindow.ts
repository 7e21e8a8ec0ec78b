/// How many rows of a long list to draw: enough to fill the scroll box and one box more below
/// where it is scrolled to, growing as it scrolls down (rows once drawn stay). While the box has no
/// height nothing can be told off screen, so every row is drawn.
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react'

export interface RowWindow {
  /// Rows to draw from the start of the list.
  shown: number
  /// For the scroll box's scroll events.
  measure(): void
}

/// `shown` tells whether the scroll box is on the page at all; it is measured again when it comes.
export function useRowWindow(scrollRef: RefObject<HTMLElement | null>, total: number, rowHeight: number, shown = true): RowWindow {
  // Before the first measurement nothing is drawn; the measurement runs before the first paint.
  const [limit, setLimit] = useState(0)
  const measure = useCallback(() => {
    const box = scrollRef.current
    if (!box) return
    if (box.clientHeight <= 0) {
      setLimit(Infinity)
      return
    }
    const wanted = Math.ceil((box.scrollTop + 2 * box.clientHeight) / rowHeight)
    // A box laid out after all lifts the draw-everything of its unsized start.
    setLimit((now) => (now === Infinity ? wanted : Math.max(now, wanted)))
  }, [scrollRef, rowHeight])

  useLayoutEffect(measure, [measure, total, shown])
  useEffect(() => {
    window.addEventListener('resize', measure)
    return () => window.removeEventListener('resize', measure)
  }, [measure])
  return { shown: Math.min(total, limit), measure }
}
