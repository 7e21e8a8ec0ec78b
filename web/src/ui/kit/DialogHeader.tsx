/// The header row of a dialog: its icon, its title and the close button.
import { X } from 'lucide-react'
import type { ReactNode } from 'react'

export function DialogHeader(props: { icon: ReactNode; title: string; onClose(): void }) {
  return (
    <div className="task-modal-header">
      {props.icon}
      <h3>{props.title}</h3>
      <button type="button" className="task-modal-close" aria-label="닫기" onClick={props.onClose}>
        <X size={14} />
      </button>
    </div>
  )
}
