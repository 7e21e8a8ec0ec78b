/// The loading state the work-API views share.
import { useCallback, useEffect, useRef, useState } from 'react'
import { workApiMessage } from './workApiMessage'

export interface WorkApiLoad<T> {
  data: T | null
  loading: boolean
  error: string
  /// When the shown data arrived.
  loadedAt: Date | null
  reload(): void
}

/// Loads whenever `key` changes and on `reload`. Only the latest load's answer is shown: one for a
/// day or month the user has left is dropped. A failure clears the data and gives its message.
export function useWorkApiLoad<T>(load: () => Promise<T>, key: string): WorkApiLoad<T> {
  const [data, setData] = useState<T | null>(null)
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState('')
  const [loadedAt, setLoadedAt] = useState<Date | null>(null)
  const [refresh, setRefresh] = useState(0)
  const latestLoad = useRef(load)
  latestLoad.current = load

  useEffect(() => {
    let current = true
    setLoading(true)
    setError('')
    latestLoad.current().then(
      (value) => {
        if (!current) return
        setData(value)
        setLoadedAt(new Date())
        setLoading(false)
      },
      (failure: unknown) => {
        if (!current) return
        setData(null)
        setError(workApiMessage(failure))
        setLoading(false)
      },
    )
    return () => {
      current = false
    }
  }, [key, refresh])

  const reload = useCallback(() => setRefresh((n) => n + 1), [])
  return { data, loading, error, loadedAt, reload }
}
