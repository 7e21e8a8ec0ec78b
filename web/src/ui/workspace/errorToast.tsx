import { useCallback, useEffect, useRef, useState } from 'react'
import { errorText } from '../../data/errorText'

const TOAST_MS = 3000

/// The toast's text and the function that shows a failure for 3 s; a new failure restarts the time.
export function useErrorToast(): { text: string | null; showError: (error: unknown) => void } {
  const [text, setText] = useState<string | null>(null)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const showError = useCallback((error: unknown) => {
    if (timer.current) clearTimeout(timer.current)
    setText(errorText(error))
    timer.current = setTimeout(() => setText(null), TOAST_MS)
  }, [])
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current)
  }, [])
  return { text, showError }
}

export function ErrorToast({ text }: { text: string | null }) {
  if (text === null) return null
  return (
    <div className="error-toast" role="alert">
      {text}
    </div>
  )
}
