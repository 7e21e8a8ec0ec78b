/// The edge swipe that pulls the top screen to the right and goes back when pulled far enough.
import { useEffect, useLayoutEffect, useRef, useState } from 'react'

export interface SwipeState {
  /// Pixels the top screen is pulled to the right.
  x: number
  /// A swipe is being shown.
  active: boolean
  /// The screen is settling.
  animating: boolean
}

export const SWIPE_IDLE: SwipeState = { x: 0, active: false, animating: false }

/// A gesture starts only this close to the left edge.
export const EDGE_PX = 32
/// Movement below this is not yet a direction.
export const ENGAGE_PX = 12
/// Time the screen takes to settle, in or out.
export const SETTLE_MS = 220

export type SwipeDecision = 'wait' | 'drop' | 'engage'

/// What a not-yet-engaged gesture does at a move of dx to the right and dy (absolute) vertically.
/// A move exactly on the 1.2 ratio still waits: a diagonal that steep is as likely a scroll.
export function swipeDecision(dx: number, dy: number): SwipeDecision {
  if (dy > ENGAGE_PX && dy > dx) return 'drop'
  if (dx < ENGAGE_PX || dx * 5 <= dy * 6) return 'wait'
  return 'engage'
}

/// Listens on the window while mounted; `enabled` and `onBack` are read at each event. The state
/// returns to idle before the next paint whenever `resetKey` changes.
export function useSwipeBack(enabled: boolean, onBack: () => void, resetKey: unknown): SwipeState {
  const [state, setState] = useState<SwipeState>(SWIPE_IDLE)
  const latest = useRef({ enabled, onBack })
  latest.current = { enabled, onBack }

  useLayoutEffect(() => setState(SWIPE_IDLE), [resetKey])

  useEffect(() => {
    let startX = -1
    let startY = 0
    let engaged = false
    let distance = 0
    let frame = 0
    let settling = false
    let settleTimer: ReturnType<typeof setTimeout> | null = null

    const forget = () => {
      startX = -1
      engaged = false
      distance = 0
    }
    const onStart = (event: TouchEvent) => {
      if (settling || !latest.current.enabled || event.touches.length > 1) return
      const touch = event.touches[0]
      if (!touch || touch.clientX > EDGE_PX) return
      startX = touch.clientX
      startY = touch.clientY
      engaged = false
      distance = 0
    }
    const onMove = (event: TouchEvent) => {
      if (startX < 0) return
      const touch = event.touches[0]
      if (!touch) return
      const dx = touch.clientX - startX
      const dy = Math.abs(touch.clientY - startY)
      if (!engaged) {
        const decision = swipeDecision(dx, dy)
        if (decision === 'drop') return forget()
        if (decision === 'wait') return
        engaged = true
      }
      distance = Math.max(0, dx)
      if (frame) return
      frame = requestAnimationFrame(() => {
        frame = 0
        setState({ x: distance, active: true, animating: false })
      })
    }
    const onEnd = () => {
      if (startX < 0) return
      if (!engaged) return forget()
      if (frame) cancelAnimationFrame(frame)
      frame = 0
      settling = true
      const width = window.innerWidth
      const back = distance >= width / 3
      forget()
      setState({ x: back ? width : 0, active: true, animating: true })
      settleTimer = setTimeout(() => {
        settleTimer = null
        settling = false
        if (back) latest.current.onBack()
        else setState(SWIPE_IDLE)
      }, SETTLE_MS)
    }

    const options = { passive: true }
    window.addEventListener('touchstart', onStart, options)
    window.addEventListener('touchmove', onMove, options)
    window.addEventListener('touchend', onEnd, options)
    window.addEventListener('touchcancel', onEnd, options)
    return () => {
      window.removeEventListener('touchstart', onStart)
      window.removeEventListener('touchmove', onMove)
      window.removeEventListener('touchend', onEnd)
      window.removeEventListener('touchcancel', onEnd)
      if (frame) cancelAnimationFrame(frame)
      if (settleTimer) clearTimeout(settleTimer)
    }
  }, [])

  return state
}
