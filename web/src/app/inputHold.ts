/// Keys, paste, cut and drop reach no handler of the page while the start-up chain holds the workspace.
import { getStartupStatus, subscribeStartupStatus } from '../ui/kit/startupStatus'

const HELD_EVENTS = ['keydown', 'paste', 'cut', 'drop'] as const

function stopHeldEvent(event: Event): void {
  event.stopImmediatePropagation()
}

/// Installed by the boot before the first render, so that it runs ahead of every window listener the
/// views add; lets go by itself once the chain releases the workspace. Gives the function that lets go
/// at once.
export function holdInputWhileStarting(): () => void {
  function release(): void {
    stop()
    for (const name of HELD_EVENTS) window.removeEventListener(name, stopHeldEvent, true)
  }
  for (const name of HELD_EVENTS) window.addEventListener(name, stopHeldEvent, true)
  const stop = subscribeStartupStatus(() => {
    if (getStartupStatus().phase !== 'holding') release()
  })
  return release
}
