/// The chat's icon-only buttons: the label is both the tooltip and the accessible name.
import type { MouseEvent, ReactNode } from 'react'

export interface IconButtonProps {
  /// Shown as the tooltip and read as the button's name.
  label: string
  className?: string
  disabled?: boolean
  onClick: (event: MouseEvent<HTMLButtonElement>) => void
  children: ReactNode
}

export function IconButton({ label, className, disabled, onClick, children }: IconButtonProps) {
  return (
    <button type="button" className={className} title={label} aria-label={label} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  )
}
