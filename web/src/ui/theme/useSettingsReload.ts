/// Keeps a settings view in step with the store: reads the settings on mount and again whenever the
/// settings-changed signal says they changed elsewhere.
import { useCallback, useEffect, useRef } from 'react'
import type { AppSettings } from '../../data/settings/settingKeys'
import { onSettingsChanged } from '../../data/settings/settingsEvents'
import { getAppSettings } from '../../data/settings/settingsStore'

/// Calls `apply` with every read and `fail` with every failed one. Gives the function the view calls
/// on each change of its own: a read still under way then is dropped, so a slow answer cannot undo
/// what the user just did.
export function useSettingsReload(apply: (settings: AppSettings) => void, fail: (error: unknown) => void): () => void {
  const changes = useRef(0)
  const handlers = useRef({ apply, fail })
  handlers.current = { apply, fail }

  useEffect(() => {
    let alive = true
    const load = () => {
      const seen = changes.current
      getAppSettings().then(
        (settings) => {
          if (alive && seen === changes.current) handlers.current.apply(settings)
        },
        (error: unknown) => {
          if (alive) handlers.current.fail(error)
        },
      )
    }
    load()
    const stop = onSettingsChanged(load)
    return () => {
      alive = false
      stop()
    }
  }, [])

  return useCallback(() => {
    changes.current++
  }, [])
}
