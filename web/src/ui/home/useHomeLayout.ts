/// The dashboard's arrangement as a synced setting: read on mount and whenever another device's
/// settings were applied; a save shows at once and reverts when it fails, unless a newer one began.
import { useCallback, useEffect, useRef, useState } from 'react'
import { getAppSettings, onSyncedSettingsApplied, updateAppSettings } from '../../data/settings/settingsStore'
import { DEFAULT_HOME_LAYOUT, parseHomeDashboardLayout, serializeHomeDashboardLayout, type HomeDashboardLayout } from './homeLayout'

export interface HomeLayoutState {
  layout: HomeDashboardLayout
  /// False until a read succeeded; moves stay off until then.
  layoutRead: boolean
  saveLayout(next: HomeDashboardLayout): void
}

export function useHomeLayout(): HomeLayoutState {
  const [layout, setLayout] = useState<HomeDashboardLayout>(DEFAULT_HOME_LAYOUT)
  const [layoutRead, setLayoutRead] = useState(false)
  const current = useRef(layout)
  const saves = useRef(0)
  const alive = useRef(true)

  const show = (next: HomeDashboardLayout) => {
    current.current = next
    setLayout(next)
  }

  useEffect(() => {
    alive.current = true
    const read = () =>
      getAppSettings().then(
        (settings) => {
          if (!alive.current) return
          show(parseHomeDashboardLayout(settings.home_dashboard_layout ?? ''))
          setLayoutRead(true)
        },
        () => undefined,
      )
    void read()
    const stop = onSyncedSettingsApplied(() => void read())
    return () => {
      alive.current = false
      stop()
    }
  }, [])

  const saveLayout = useCallback((next: HomeDashboardLayout) => {
    const previous = current.current
    const text = serializeHomeDashboardLayout(next)
    if (text === serializeHomeDashboardLayout(previous)) return
    const save = ++saves.current
    show(next)
    updateAppSettings({ home_dashboard_layout: text }).catch((error) => {
      console.warn('[홈] 카드 배치 저장 실패:', error)
      if (alive.current && save === saves.current) show(previous)
    })
  }, [])

  return { layout, layoutRead, saveLayout }
}
