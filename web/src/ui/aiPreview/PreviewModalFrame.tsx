/// The frame every AI preview dialog shares: a backdrop that closes on a press of its own, Escape,
/// a header with icon, title and close button, all refused while an action runs.
import { X } from 'lucide-react'
import { useEffect, useRef, type ReactNode } from 'react'
import { createPortal } from 'react-dom'

export interface PreviewModalFrameProps {
  overlayClass: string
  dialogClass: string
  icon: ReactNode
  title: string
  /// While true the dialog cannot be closed.
  busy?: boolean
  /// Puts the focus on the close button when the dialog opens.
  focusClose?: boolean
  onClose(): void
  container?: HTMLElement | null
  children: ReactNode
}

export function PreviewModalFrame(props: PreviewModalFrameProps) {
  const { busy = false, onClose } = props
  const closeButton = useRef<HTMLButtonElement>(null)
  const focusClose = props.focusClose === true
  useEffect(() => {
    if (focusClose) closeButton.current?.focus()
  }, [focusClose])
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      if (!busy) onClose()
    }
    document.addEventListener('keydown', onKey, true)
    return () => document.removeEventListener('keydown', onKey, true)
  }, [busy, onClose])
  return createPortal(
    <div
      className={`task-modal-overlay ${props.overlayClass}`}
      onPointerDown={(event) => {
        // Presses inside never reach the board below.
        event.stopPropagation()
        if (event.target === event.currentTarget && !busy) onClose()
      }}
    >
      <div className={props.dialogClass} role="dialog" aria-modal="true" aria-label={props.title}>
        <div className="task-modal-header">
          {props.icon}
          <h3>{props.title}</h3>
          <button ref={closeButton} type="button" className="task-modal-close" aria-label="닫기" disabled={busy} onClick={onClose}>
            <X size={16} />
          </button>
        </div>
        {props.children}
      </div>
    </div>,
    props.container ?? document.body,
  )
}

/// The spinner row of a running request.
export function LoadingRow({ text }: { text: string }) {
  return (
    <div className="todo-gen-loading">
      <span className="meeting-search-spinner" /> {text}
    </div>
  )
}
