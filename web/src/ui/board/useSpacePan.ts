/// Holding Space makes the board pan-ready; a press then drags the scroll position.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react'
import { isEditableTarget } from '../workspace/editableTarget'

export interface SpacePan {
  panReady: boolean
  panning: boolean
  /// Handlers for the scroll box, in the capture phase, so a pan press reaches no card.
  onPointerDownCapture(event: ReactPointerEvent<HTMLDivElement>): void
  onPointerMove(event: ReactPointerEvent<HTMLDivElement>): void
  onPointerUp(event: ReactPointerEvent<HTMLDivElement>): void
}

export function useSpacePan(scrollRef: RefObject<HTMLDivElement | null>, enabled: () => boolean): SpacePan {
  const [panReady, setPanReady] = useState(false)
  const [panning, setPanning] = useState(false)
  const pan = useRef<{ client: { x: number; y: number }; scroll: { x: number; y: number } } | null>(null)

  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (event.code !== 'Space' || isEditableTarget(event.target)) return
      event.preventDefault()
      setPanReady(true)
    }
    const up = (event: KeyboardEvent) => {
      if (event.code === 'Space') setPanReady(false)
    }
    const leave = () => setPanReady(false)
    window.addEventListener('keydown', down)
    window.addEventListener('keyup', up)
    window.addEventListener('blur', leave)
    return () => {
      window.removeEventListener('keydown', down)
      window.removeEventListener('keyup', up)
      window.removeEventListener('blur', leave)
    }
  }, [])

  return {
    panReady,
    panning,
    onPointerDownCapture(event) {
      const scroll = scrollRef.current
      if (!panReady || event.button !== 0 || !scroll || !enabled()) return
      event.preventDefault()
      event.stopPropagation()
      event.currentTarget.setPointerCapture(event.pointerId)
      pan.current = { client: { x: event.clientX, y: event.clientY }, scroll: { x: scroll.scrollLeft, y: scroll.scrollTop } }
      setPanning(true)
    },
    onPointerMove(event) {
      const scroll = scrollRef.current
      if (!pan.current || !scroll) return
      scroll.scrollLeft = pan.current.scroll.x - (event.clientX - pan.current.client.x)
      scroll.scrollTop = pan.current.scroll.y - (event.clientY - pan.current.client.y)
    },
    onPointerUp() {
      if (!pan.current) return
      pan.current = null
      setPanning(false)
    },
  }
}
