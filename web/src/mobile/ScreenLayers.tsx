/// The stack's layers: the top screen, and the one beneath it while a swipe uncovers it.
import type { CSSProperties, ReactNode } from 'react'
import type { MobileScreen } from './screens'
import type { SwipeState } from './useSwipeBack'

/// The screen beneath starts this share of the width to the left and slides in with the swipe.
const UNDER_SHIFT = 0.25
const SETTLE_TRANSITION = 'transform 0.22s ease-out'

export interface ScreenLayersProps {
  stack: readonly MobileScreen[]
  swipe: SwipeState
  render(screen: MobileScreen): ReactNode
}

export function ScreenLayers({ stack, swipe, render }: ScreenLayersProps) {
  const topIndex = stack.length - 1
  const width = window.innerWidth
  const transition = swipe.animating ? SETTLE_TRANSITION : 'none'
  const layerStyle = (index: number): CSSProperties | undefined => {
    if (!swipe.active) return undefined
    if (index === topIndex) return { transform: `translateX(${swipe.x}px)`, transition }
    const shift = (Math.min(1, swipe.x / width) - 1) * width * UNDER_SHIFT
    return { transform: `translateX(${shift}px)`, transition }
  }
  return (
    <div className="mobile-stack">
      {stack.map((screen, index) => {
        const shown = index === topIndex || (swipe.active && index === topIndex - 1)
        if (!shown) return null
        return (
          <div key={index} className={index === topIndex && swipe.active ? 'mobile-stack-layer swiping' : 'mobile-stack-layer'} style={layerStyle(index)}>
            {render(screen)}
          </div>
        )
      })}
    </div>
  )
}
