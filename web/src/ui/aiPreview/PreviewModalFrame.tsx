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
  /// What takes the focus when the dialog opens: its close button or the dialog itself.
  initialFocus?: 'close' | 'dialog'
  onClose(): void
  container?: HTMLElement | null
  children: ReactNode
}

export function PreviewModalFrame(props: PreviewModalFrameProps) {
  const { busy = false, onClose } = props
  const closeButton = useRef<HTMLButtonElement>(null)
  const dialog = useRef<HTMLDivElement>(null)
  const { initialFocus } = props
  useEffect(() => {
    if (initialFocus === 'close') closeButton.current?.focus()
    if (initialFocus === 'dialog') dialog.current?.focus()
  }, [initialFocus])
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
      <div ref={dialog} className={props.dialogClass} role="dialog" aria-modal="true" aria-label={props.title} tabIndex={-1}>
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

export type GenerationModalFrameProps = Omit<PreviewModalFrameProps, 'overlayClass' | 'dialogClass'> & {
  /// The dialog's own class beside the shared ones.
  variant?: string
}

/// The frame of the dialogs that preview a generated result (organising, todos, events, infographics).
export function GenerationModalFrame({ variant, ...props }: GenerationModalFrameProps) {
  return (
    <PreviewModalFrame
      {...props}
      overlayClass="board-organize-overlay"
      dialogClass={variant ? `task-modal meeting-organize-modal ${variant}` : 'task-modal meeting-organize-modal'}
    />
  )
}

/// The footer row of a preview dialog's buttons.
export function PreviewActions({ children }: { children: ReactNode }) {
  return <div className="task-detail-actions meeting-organize-actions">{children}</div>
}
