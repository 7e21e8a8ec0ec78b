/// Page-wide notice that the database changed underneath the views (the vault import ran).
import { listen, type UnlistenFn } from '../host/events'

/// Quiet time after the last "data-changed" before the callback runs.
export const REFRESH_DEBOUNCE_MS = 400

/// Calls back once, 400 ms after the last "data-changed". Every such event counts, the page's own
/// included: the page itself emits it after an import. Answers the unsubscribe function, which
/// also cancels a pending call. Outside the shell nothing is ever called.
export function onRemoteChange(callback: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null
  let unlisten: UnlistenFn | null = null
  let stopped = false
  listen('data-changed', () => {
    if (timer) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      callback()
    }, REFRESH_DEBOUNCE_MS)
  }).then(
    (stop) => {
      if (stopped) stop()
      else unlisten = stop
    },
    () => undefined,
  )
  return () => {
    stopped = true
    if (timer) clearTimeout(timer)
    timer = null
    unlisten?.()
  }
}
