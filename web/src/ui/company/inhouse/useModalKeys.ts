/// Modal focus and Escape: the modal takes the focus when it opens, and Escape closes the topmost
/// open modal only, wherever the focus went (a button disabled while it works drops it), before
/// any shortcut of the workspace sees the key.
import { useEffect, useRef } from 'react'

const openModals: object[] = []

export function useModalKeys<T extends HTMLElement>(onClose: () => void) {
  const ref = useRef<T>(null)
  const latestClose = useRef(onClose)
  latestClose.current = onClose
  useEffect(() => {
    ref.current?.focus()
    const modal = {}
    openModals.push(modal)
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || openModals[openModals.length - 1] !== modal) return
      event.preventDefault()
      event.stopPropagation()
      latestClose.current()
    }
    window.addEventListener('keydown', onKey, true)
    return () => {
      window.removeEventListener('keydown', onKey, true)
      openModals.splice(openModals.indexOf(modal), 1)
    }
  }, [])
  return { ref, tabIndex: -1 }
}
