/// The dialog of a submission the intranet portal did not take, drawn into the workspace so that it
/// covers the view it belongs to.
import { TriangleAlert } from 'lucide-react'
import { useLayoutEffect, useRef, type SyntheticEvent } from 'react'
import { createPortal } from 'react-dom'

export interface VazReportErrorModalProps {
  message: string
  onClose(): void
  container: HTMLElement
}

// Presses inside the dialog belong to it; the views behind never see them.
const keepInside = (event: SyntheticEvent) => event.stopPropagation()

export function VazReportErrorModal({ message, onClose, container }: VazReportErrorModalProps) {
  const latestClose = useRef(onClose)
  latestClose.current = onClose
  const closeButton = useRef<HTMLButtonElement>(null)

  // Attached as the dialog commits, so an Escape pressed the moment it shows already closes it.
  useLayoutEffect(() => {
    closeButton.current?.focus()
    // Capture first, so no shortcut of the workspace sees the Escape that closes the dialog.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      latestClose.current()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [])

  return createPortal(
    <div
      className="task-modal-overlay"
      onPointerDown={(event) => {
        keepInside(event)
        if (event.target === event.currentTarget) onClose()
      }}
      onMouseDown={keepInside}
      onClick={keepInside}
    >
      <div className="task-modal vaz-error-modal" role="alertdialog" aria-label="등록 실패" aria-modal="true">
        <div className="task-modal-header">
          <TriangleAlert size={16} aria-hidden="true" />
          <h3>등록 실패</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        <div className="vaz-error-message">{message}</div>
        <div className="vaz-error-actions">
          <button type="button" ref={closeButton} className="task-settings-save" onClick={onClose}>
            닫기
          </button>
        </div>
      </div>
    </div>,
    container,
  )
}
