/// Modal focus and Escape: the modal takes the focus when it opens, and Escape closes it without
/// reaching the page or a modal beneath it.
import { useEffect, useRef, type KeyboardEvent } from 'react'

export function useModalKeys<T extends HTMLElement>(onClose: () => void) {
  const ref = useRef<T>(null)
  useEffect(() => {
    ref.current?.focus()
  }, [])
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return
    event.preventDefault()
    event.stopPropagation()
    onClose()
  }
  return { ref, tabIndex: -1, onKeyDown }
}
