import { ChevronDown } from 'lucide-react'
import type { ReactNode } from 'react'

/// The completed todos behind a toggle.
export function DoneSection({ open, onToggle, count, children }: { open: boolean; onToggle(): void; count: number; children: ReactNode }) {
  return (
    <div className="task-todo-done">
      <button type="button" className={open ? 'task-todo-done-toggle open' : 'task-todo-done-toggle'} aria-expanded={open} onClick={onToggle}>
        완료됨 ({count})
        <ChevronDown size={14} />
      </button>
      {open && children}
    </div>
  )
}
