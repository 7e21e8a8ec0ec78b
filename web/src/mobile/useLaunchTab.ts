/// Launches from a home-screen widget: the search or chat tab alone, with its field focused.
import { useEffect, useRef } from 'react'
import { callBridge } from './nativeBridges'
import type { MobileScreen } from './screens'

/// The window event by which the shell reports a later widget launch; `detail` is the tab name.
export const LAUNCH_TAB_EVENT = 'ln-launch-tab'
/// Frames to wait for the tab's field to appear.
const FOCUS_FRAMES = 30

const FIELDS = { search: '.mobile-search input', chat: '.task-chat-input textarea, textarea.task-chat-input' } as const

function isLaunchTab(tab: unknown): tab is keyof typeof FIELDS {
  return tab === 'search' || tab === 'chat'
}

function focusWhenShown(selector: string): void {
  let frames = 0
  const look = () => {
    const field = document.querySelector<HTMLElement>(selector)
    if (field) {
      field.focus()
      callBridge(() => window.lnWidgets?.showKeyboard?.(), undefined)
      return
    }
    if (++frames < FOCUS_FRAMES) requestAnimationFrame(look)
  }
  requestAnimationFrame(look)
}

/// `depth` is the stack's length now; the launch goes back through the history to the root first.
export function useLaunchTab(depth: number, replaceRoot: (screen: MobileScreen) => void): void {
  const latest = useRef({ depth, replaceRoot })
  latest.current = { depth, replaceRoot }

  useEffect(() => {
    const launch = (tab: unknown) => {
      if (!isLaunchTab(tab)) return
      const { depth: now, replaceRoot: replace } = latest.current
      if (now > 1) history.go(-(now - 1))
      replace({ name: tab })
      focusWhenShown(FIELDS[tab])
    }
    launch(callBridge(() => window.lnWidgets?.takeLaunchTab?.(), ''))
    const onLaunch = (event: Event) => launch((event as CustomEvent<unknown>).detail)
    window.addEventListener(LAUNCH_TAB_EVENT, onLaunch)
    return () => window.removeEventListener(LAUNCH_TAB_EVENT, onLaunch)
  }, [])
}
