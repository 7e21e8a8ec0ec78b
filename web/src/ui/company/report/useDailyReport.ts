/// The loading state every data tab of the daily report shares.
import { useCallback, useEffect, useRef, useState } from 'react'
import { formatDateIso, formatTimeHm } from '../../../data/localTime'
import { GoogleApiError } from '../../../integrations/google/googleApi'
import { GoogleAuthError } from '../../../integrations/google/googleAuth'

export interface DailyReportState<T> {
  today: string
  data: T | null
  loading: boolean
  error: string | null
  fetchedAt: string
  reload(): void
}

/// The text a data tab shows for a failed load.
export function describeReportError(error: unknown): string {
  if (error instanceof GoogleAuthError) return error.message || '구글 계정 연결이 만료됐습니다. 구글연동 탭에서 다시 연결하세요.'
  if (error instanceof GoogleApiError) return `구글 조회 실패 (${error.status}): ${error.message}`
  if (error instanceof Error) return error.message
  return String(error)
}

/// Loads once on mount and again on `reload`; only the latest load's answer is shown. A failure
/// clears the data unless `keepDataOnError`, for a loader whose earlier answer stays true.
export function useDailyReport<T>(loader: (now: Date) => Promise<T>, options: { keepDataOnError?: boolean } = {}): DailyReportState<T> {
  const [today, setToday] = useState(() => formatDateIso(new Date()))
  const [data, setData] = useState<T | null>(null)
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState<string | null>(null)
  const [fetchedAt, setFetchedAt] = useState('')
  const latest = useRef(0)
  const loaderRef = useRef(loader)
  loaderRef.current = loader
  const keepDataOnError = options.keepDataOnError ?? false

  const reload = useCallback(() => {
    const generation = ++latest.current
    const now = new Date()
    setLoading(true)
    setError(null)
    setToday(formatDateIso(now))
    loaderRef.current(now).then(
      (value) => {
        if (generation !== latest.current) return
        setData(value)
        setFetchedAt(formatTimeHm(new Date()))
        setLoading(false)
      },
      (failure: unknown) => {
        if (generation !== latest.current) return
        if (!keepDataOnError) setData(null)
        setError(describeReportError(failure))
        setLoading(false)
      },
    )
  }, [keepDataOnError])

  useEffect(() => {
    reload()
    // A tab that goes away drops the answer still on its way.
    return () => {
      latest.current++
    }
  }, [reload])

  return { today, data, loading, error, fetchedAt, reload }
}
