/// A setting the user types into, stored a moment after the last change and at once when the view
/// closes, so that typing writes once and nothing typed is lost.
import { useEffect, useRef } from 'react'
import { updateAppSettings } from '../../../data/settings/settingsStore'

export const SETTING_SAVE_DELAY_MS = 500

export interface DelayedSettingSave {
  /// Replaces the waiting value and starts the delay again.
  schedule(value: string): void
  /// Stores the waiting value now; true when nothing is left waiting.
  flushNow(): Promise<boolean>
  /// Forgets the waiting value, for a view that has just stored a newer one itself.
  drop(): void
}

/// A failed write keeps the value waiting, so the next change, flush or the close retries it.
/// `onResult` hears each write of an open view: null on success, the failure otherwise.
export function useDelayedSettingSave(key: string, onResult?: (failure: unknown) => void): DelayedSettingSave {
  const pending = useRef<string | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const onResultRef = useRef(onResult)
  onResultRef.current = onResult

  const cancelTimer = () => {
    if (timer.current) clearTimeout(timer.current)
    timer.current = null
  }

  const flush = async (mounted: boolean): Promise<boolean> => {
    cancelTimer()
    const value = pending.current
    if (value === null) return true
    try {
      await updateAppSettings({ [key]: value })
      if (pending.current === value) pending.current = null
      if (mounted) onResultRef.current?.(null)
      return true
    } catch (failure) {
      if (mounted) onResultRef.current?.(failure)
      else console.warn(`[report] ${key} not saved`, failure)
      return false
    }
  }

  useEffect(
    () => () => {
      void flush(false)
    },
    [],
  )

  return {
    schedule(value) {
      pending.current = value
      cancelTimer()
      timer.current = setTimeout(() => void flush(true), SETTING_SAVE_DELAY_MS)
    },
    flushNow: () => flush(true),
    drop() {
      cancelTimer()
      pending.current = null
    },
  }
}
