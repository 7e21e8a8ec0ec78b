/// The stack of phone screens over the browser history, so the system back action and `pop` are one.
import { useCallback, useEffect, useRef, useState } from 'react'
import type { MobileScreen } from './screens'

export interface ScreenStack {
  /// Never empty: the first entry is a tab's root, the last the visible screen.
  stack: MobileScreen[]
  top: MobileScreen
  /// Shows the screen and adds a history entry for it.
  push(screen: MobileScreen): void
  /// Goes back through the history; the stack shrinks when the popstate arrives.
  pop(): void
  /// Makes the screen the only one; the history is left alone.
  replaceRoot(screen: MobileScreen): void
}

export function useScreenStack(root: MobileScreen): ScreenStack {
  const [stack, setStack] = useState<MobileScreen[]>(() => [root])
  // The depth as the history knows it, read by push and pop between renders.
  const depth = useRef(1)

  useEffect(() => {
    // The root never goes: a back on the root screen leaves the stack as it is.
    const onPopState = () => {
      if (depth.current <= 1) return
      const next = (depth.current -= 1)
      setStack((now) => now.slice(0, next))
    }
    window.addEventListener('popstate', onPopState)
    return () => window.removeEventListener('popstate', onPopState)
  }, [])

  const push = useCallback((screen: MobileScreen) => {
    history.pushState({ lnDepth: depth.current }, '')
    depth.current += 1
    setStack((now) => [...now, screen])
  }, [])

  const pop = useCallback(() => {
    if (depth.current > 1) history.back()
  }, [])

  const replaceRoot = useCallback((screen: MobileScreen) => {
    depth.current = 1
    setStack([screen])
  }, [])

  return { stack, top: stack[stack.length - 1], push, pop, replaceRoot }
}
