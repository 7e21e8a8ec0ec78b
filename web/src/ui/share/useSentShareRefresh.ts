/// Keeps the sent shares in step with the company login: loaded when a sharing user signs in,
/// cleared when none is left, and reloaded on window focus at most once a minute.
import { useEffect, useRef } from 'react'
import { clearSentShares, refreshSentShares } from '../../data/share/shareState'

const FOCUS_REFRESH_MS = 60_000

function refreshQuietly(): void {
  // The badges simply stay as they are when the server cannot be reached.
  refreshSentShares().catch(() => undefined)
}

export function useSentShareRefresh(userId: string | null): void {
  const lastRefresh = useRef(0)
  const current = useRef(userId)
  current.current = userId

  useEffect(() => {
    if (!userId) {
      clearSentShares()
      return
    }
    lastRefresh.current = Date.now()
    refreshQuietly()
  }, [userId])

  useEffect(() => {
    const onFocus = () => {
      if (!current.current || Date.now() - lastRefresh.current <= FOCUS_REFRESH_MS) return
      lastRefresh.current = Date.now()
      refreshQuietly()
    }
    window.addEventListener('focus', onFocus)
    return () => window.removeEventListener('focus', onFocus)
  }, [])
}
