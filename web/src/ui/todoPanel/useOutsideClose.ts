import { useEffect, type RefObject } from 'react'

/// While open, a mouse press outside both elements calls `onClose`.
export function useOutsideClose(open: boolean, element: RefObject<HTMLElement | null>, ignored: RefObject<HTMLElement | null> | undefined, onClose: () => void): void {
  useEffect(() => {
    if (!open) return
    const press = (event: MouseEvent) => {
      const target = event.target as Node | null
      if (!target || element.current?.contains(target) || ignored?.current?.contains(target)) return
      onClose()
    }
    document.addEventListener('mousedown', press)
    return () => document.removeEventListener('mousedown', press)
  }, [open, element, ignored, onClose])
}
