/// A text the board shows for a while (import results, hints, the hide toast).
import { useCallback, useEffect, useRef, useState } from 'react'
import { NOTICE_MS } from './boardConstants'

export function useBoardNotice(durationMs = NOTICE_MS): { text: string | null; show(text: string): void } {
  const [text, setText] = useState<string | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const show = useCallback(
    (next: string) => {
      if (timer.current) clearTimeout(timer.current)
      setText(next)
      timer.current = setTimeout(() => setText(null), durationMs)
    },
    [durationMs],
  )
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current)
  }, [])
  return { text, show }
}
