/// The system's safe-area insets as root properties on Android, where the web view does not always
/// report them: from the shell's insets bridge, else measured, else the usual bar heights.
import { useEffect } from 'react'
import { callBridge } from './nativeBridges'

const SIDES = ['top', 'bottom', 'left', 'right'] as const
const property = (side: (typeof SIDES)[number]) => `--ln-safe-${side}`

/// Status bar and navigation bar heights assumed when the web view reports no insets at all.
export const FALLBACK_TOP_PX = 28
export const FALLBACK_BOTTOM_PX = 24
const SECOND_PASS_MS = 500
const RESIZE_QUIET_MS = 300

function measureEnvInsets(): { top: number; bottom: number } {
  const probe = document.createElement('div')
  probe.style.cssText =
    'position:fixed;visibility:hidden;pointer-events:none;padding-top:env(safe-area-inset-top);padding-bottom:env(safe-area-inset-bottom)'
  document.body.append(probe)
  const style = getComputedStyle(probe)
  const insets = { top: parseFloat(style.paddingTop) || 0, bottom: parseFloat(style.paddingBottom) || 0 }
  probe.remove()
  return insets
}

/// Sets the four `--ln-safe-*` properties once now.
export function applySafeAreaInsets(): void {
  const root = document.documentElement.style
  const bridge = window.lnInsets
  if (bridge) {
    const value = (read: (() => number) | undefined) => Math.round(callBridge(() => read?.call(bridge), 0))
    root.setProperty(property('top'), `${value(bridge.top)}px`)
    root.setProperty(property('bottom'), `${value(bridge.bottom)}px`)
    root.setProperty(property('left'), `${value(bridge.left)}px`)
    root.setProperty(property('right'), `${value(bridge.right)}px`)
    return
  }
  const measured = measureEnvInsets()
  if (measured.top === 0) root.setProperty(property('top'), `${FALLBACK_TOP_PX}px`)
  else root.removeProperty(property('top'))
  if (measured.bottom === 0) root.setProperty(property('bottom'), `${FALLBACK_BOTTOM_PX}px`)
  else root.removeProperty(property('bottom'))
}

/// On Android only: applies the insets at mount, again half a second later and after resizes.
export function useSafeAreaInsets(): void {
  useEffect(() => {
    if (!/android/i.test(navigator.userAgent)) return
    applySafeAreaInsets()
    const second = setTimeout(applySafeAreaInsets, SECOND_PASS_MS)
    let resizeTimer: ReturnType<typeof setTimeout> | null = null
    const onResize = () => {
      if (resizeTimer) clearTimeout(resizeTimer)
      resizeTimer = setTimeout(applySafeAreaInsets, RESIZE_QUIET_MS)
    }
    window.addEventListener('resize', onResize)
    return () => {
      clearTimeout(second)
      if (resizeTimer) clearTimeout(resizeTimer)
      window.removeEventListener('resize', onResize)
      for (const side of SIDES) document.documentElement.style.removeProperty(property(side))
    }
  }, [])
}
