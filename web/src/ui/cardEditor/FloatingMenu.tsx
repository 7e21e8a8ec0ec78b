/// A small menu fixed on the screen in the workspace's layer, closed by a press outside it or by
/// Escape, which it takes before anything else sees it.
import { useEffect, useRef, type ReactNode, type RefObject } from 'react'
import { createPortal } from 'react-dom'

export interface MenuPlace {
  left: number
  top: number
}

export interface FloatingMenuProps {
  className: string
  place: MenuPlace
  onClose(): void
  /// The element the menu belongs to: presses on it are left to it (its own toggle).
  owner?: RefObject<HTMLElement | null>
  /// The workspace's layer; the document body without one.
  layer?: Element | null
  children: ReactNode
}

/// A point kept `margin` pixels inside the window for a menu of the given size.
export function keepInWindow(point: MenuPlace, width: number, height: number, margin = 8): MenuPlace {
  return {
    left: Math.max(margin, Math.min(point.left, window.innerWidth - width - margin)),
    top: Math.max(margin, Math.min(point.top, window.innerHeight - height - margin)),
  }
}

export function FloatingMenu({ className, place, onClose, owner, layer, children }: FloatingMenuProps) {
  const menu = useRef<HTMLDivElement>(null)
  const close = useRef(onClose)
  close.current = onClose
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node
      if (menu.current?.contains(target) || owner?.current?.contains(target)) return
      close.current()
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      close.current()
    }
    document.addEventListener('pointerdown', onPress, true)
    window.addEventListener('keydown', onKey, true)
    return () => {
      document.removeEventListener('pointerdown', onPress, true)
      window.removeEventListener('keydown', onKey, true)
    }
  }, [owner])
  return createPortal(
    <div
      ref={menu}
      className={`board-card-menu ${className}`}
      style={{ position: 'fixed', left: place.left, top: place.top }}
      onPointerDown={(event) => event.stopPropagation()}
    >
      {children}
    </div>,
    layer ?? document.body,
  )
}
