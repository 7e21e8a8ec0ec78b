import { useEffect, useRef, useState } from 'react'

export const MESSAGE_MS = 5000

/// A line of text that clears itself after a while (or stays until replaced when `ms` is null).
export function useTimedMessage(): [string, (text: string, ms?: number | null) => void] {
  const [text, setText] = useState('')
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current)
  }, [])
  const show = (next: string, ms: number | null = MESSAGE_MS) => {
    if (timer.current !== null) clearTimeout(timer.current)
    timer.current = ms === null ? null : setTimeout(() => setText(''), ms)
    setText(next)
  }
  return [text, show]
}
