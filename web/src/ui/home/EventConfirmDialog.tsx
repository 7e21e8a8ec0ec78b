/// The day popover's confirmation of an update or a delete, drawn into the body over everything.
import { Pencil, Trash2, X } from 'lucide-react'
import type { MouseEvent } from 'react'
import { createPortal } from 'react-dom'

export interface ConfirmChoice {
  label: string
  danger?: boolean
  onChoose(): void
}

export interface EventConfirmDialogProps {
  kind: 'update' | 'delete'
  lines: string[]
  choices: ConfirmChoice[]
  busy: boolean
  onCancel(): void
}

export function EventConfirmDialog({ kind, lines, choices, busy, onCancel }: EventConfirmDialogProps) {
  const title = kind === 'delete' ? '삭제 확인' : '수정 확인'
  const pressOutside = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget && !busy) onCancel()
  }
  return createPortal(
    <div className="task-modal-overlay task-confirm-overlay calendar-confirm-overlay" onMouseDown={pressOutside}>
      <div className={`task-modal task-confirm-modal${kind === 'update' ? ' confirm-neutral' : ''}`} role="dialog" aria-modal="true" aria-label={title}>
        <div className="task-modal-header">
          {kind === 'delete' ? <Trash2 size={18} /> : <Pencil size={18} />}
          <h3>{title}</h3>
          <button type="button" className="task-modal-close" aria-label="확인창 닫기" disabled={busy} onClick={onCancel}>
            <X size={16} />
          </button>
        </div>
        <p className="task-confirm-message">
          {lines.map((line, index) => (
            <span key={index}>
              {index > 0 && <br />}
              {line}
            </span>
          ))}
        </p>
        <div className="task-confirm-actions">
          <button type="button" className="task-confirm-btn" autoFocus disabled={busy} onClick={onCancel}>
            취소
          </button>
          {choices.map((choice) => (
            <button
              key={choice.label}
              type="button"
              className={`task-confirm-btn${choice.danger ? ' danger' : ''}`}
              disabled={busy}
              onClick={choice.onChoose}
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  )
}
