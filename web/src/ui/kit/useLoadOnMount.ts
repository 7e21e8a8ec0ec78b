import { useEffect, useRef } from 'react'

/// Runs `load` once when the component mounts and hands over its answer or its failure, but only
/// while the component is still mounted. The callbacks of the first render are the ones used.
export function useLoadOnMount<T>(load: () => Promise<T>, onLoaded: (value: T) => void, onFailed: (error: unknown) => void): void {
  const first = useRef({ load, onLoaded, onFailed })
  useEffect(() => {
    let mounted = true
    const { load, onLoaded, onFailed } = first.current
    load().then(
      (value) => mounted && onLoaded(value),
      (error: unknown) => mounted && onFailed(error),
    )
    return () => {
      mounted = false
    }
  }, [])
}
