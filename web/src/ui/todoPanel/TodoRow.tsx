import { DueChip } from './todoDue'

export interface TodoRowProps {
  checked: boolean
  title: string
  snippet?: string
  due?: string | null
  today: string
  busy: boolean
  onToggle(): void
  onOpen?(): void
  onDelete?(): void
  /// A checklist entry under its card's head, indented.
  entry?: boolean
}

/// One todo or checklist entry: check box, title with snippet and due chip, delete button.
export function TodoRow({ checked, title, snippet, due, today, busy, onToggle, onOpen, onDelete, entry }: TodoRowProps) {
  const kind = entry ? 'task-todo-row task-todo-entry' : 'task-todo-row'
  return (
    <div className={checked ? `${kind} done` : kind}>
      <button type="button" className={checked ? 'task-todo-check checked' : 'task-todo-check'} title="완료" aria-label="완료" aria-pressed={checked} disabled={busy} onClick={onToggle} />
      <div
        className={onOpen ? 'task-todo-text clickable' : 'task-todo-text'}
        role={onOpen ? 'button' : undefined}
        tabIndex={onOpen ? 0 : undefined}
        onClick={onOpen}
        onKeyDown={(event) => event.key === 'Enter' && onOpen?.()}
      >
        <div className="task-todo-title">{title || '(제목 없음)'}</div>
        {snippet && snippet.trim() !== '' && <div className="task-todo-snippet">{snippet}</div>}
      </div>
      <DueChip due={due} today={today} />
      {onDelete && (
        <button type="button" className="task-todo-head-btn task-todo-delete-icon" title="삭제" aria-label="삭제" disabled={busy} onClick={onDelete} />
      )}
    </div>
  )
}
