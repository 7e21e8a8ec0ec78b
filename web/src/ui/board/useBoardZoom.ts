/// The board's zoom state: restored from local storage, changed around an anchor point, and the
/// Ctrl/Cmd+wheel gesture over the board.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react'
import type { Point } from './boardGeometry'
import { anchoredScroll, normalizeZoom, readStoredZoom, writeStoredZoom } from './boardZoom'

export interface BoardZoom {
  zoom: number
  /// Zooms to `next`, keeping `anchor` (relative to the scroll box; default its centre) in place.
  setZoom(next: number, anchor?: Point): void
}

export function useBoardZoom(scrollRef: RefObject<HTMLDivElement | null>, wrapRef: RefObject<HTMLDivElement | null>, locked: () => boolean): BoardZoom {
  const [zoom, setZoomState] = useState(readStoredZoom)
  const current = useRef(zoom)
  const pendingScroll = useRef<Point | null>(null)

  const setZoom = useCallback(
    (requested: number, anchor?: Point) => {
      const scroll = scrollRef.current
      if (locked() || !scroll) return
      const next = normalizeZoom(requested)
      const from = current.current
      if (next === from) return
      const at = anchor ?? { x: scroll.clientWidth / 2, y: scroll.clientHeight / 2 }
      pendingScroll.current = anchoredScroll({ x: scroll.scrollLeft, y: scroll.scrollTop }, at, from, next)
      current.current = next
      writeStoredZoom(next)
      setZoomState(next)
    },
    [scrollRef, locked],
  )

  // The spacer has its new size once React has rendered the zoom; only then can the scroll follow.
  useLayoutEffect(() => {
    const scroll = scrollRef.current
    const target = pendingScroll.current
    if (!scroll || !target) return
    pendingScroll.current = null
    scroll.scrollLeft = Math.max(0, target.x)
    scroll.scrollTop = Math.max(0, target.y)
  }, [zoom, scrollRef])

  useEffect(() => {
    const wrap = wrapRef.current
    if (!wrap) return
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return
      event.preventDefault()
      const scroll = scrollRef.current
      if (!scroll || event.deltaY === 0) return
      const box = scroll.getBoundingClientRect()
      setZoom(current.current + (event.deltaY < 0 ? 0.1 : -0.1), { x: event.clientX - box.left, y: event.clientY - box.top })
    }
    wrap.addEventListener('wheel', onWheel, { passive: false })
    return () => wrap.removeEventListener('wheel', onWheel)
  }, [wrapRef, scrollRef, setZoom])

  return { zoom, setZoom }
}
