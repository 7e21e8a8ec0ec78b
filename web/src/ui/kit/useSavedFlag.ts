import { useCallback, useEffect, useRef, useState } from 'react'

/// A "저장됨" flag: `show()` sets it and clears it `ms` later; a new show starts the time anew.
export function useSavedFlag(ms = 2000): [shown: boolean, show: () => void] {
  const [shown, setShown] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined)
  useEffect(() => () => clearTimeout(timer.current), [])
  const show = useCallback(() => {
    clearTimeout(timer.current)
    setShown(true)
    timer.current = setTimeout(() => setShown(false), ms)
  }, [ms])
  return [shown, show]
}
