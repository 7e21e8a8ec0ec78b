import { useState, type FormEvent } from 'react'
import type { SubmittedTodo } from '../../data/todos/todoViews'
import { GrowingTextarea } from './GrowingTextarea'
import { MiniDatePicker } from './MiniDatePicker'
import { dueOfDraft, emptyDraft, type DueChoice, type TodoDraft } from './todoDue'

const CHIPS: [DueChoice, string][] = [
  ['none', '없음'],
  ['today', '오늘'],
  ['tomorrow', '내일'],
  ['pick', '날짜지정'],
]

export interface TodoComposeFormProps {
  submitLabel: string
  showCalendarToggle: boolean
  showDetail?: boolean
  initial?: Partial<TodoDraft>
  busy?: boolean
  onSubmit(todo: SubmittedTodo): void
  onCancel(): void
}

/// Title, detail, due date and calendar flag of a new or edited todo.
export function TodoComposeForm({ submitLabel, showCalendarToggle, showDetail = true, initial, busy, onSubmit, onCancel }: TodoComposeFormProps) {
  const [draft, setDraft] = useState<TodoDraft>(() => ({ ...emptyDraft(), ...initial }))
  const change = (patch: Partial<TodoDraft>) => setDraft((now) => ({ ...now, ...patch }))
  const blank = draft.title.trim() === ''
  const submit = (event: FormEvent) => {
    event.preventDefault()
    if (blank || busy) return
    onSubmit({ title: draft.title.trim(), detail: draft.detail, due: dueOfDraft(draft), showOnCalendar: showCalendarToggle && draft.showOnCalendar })
  }
  return (
    <form className="task-todo-form" onSubmit={submit}>
      <input autoFocus placeholder="제목" value={draft.title} onChange={(event) => change({ title: event.target.value })} />
      {showDetail && <GrowingTextarea placeholder="상세내용" rows={2} value={draft.detail} onChange={(event) => change({ detail: event.target.value })} />}
      <div className="task-todo-chips">
        {CHIPS.map(([choice, label]) => (
          <button key={choice} type="button" className={draft.dueChoice === choice ? 'task-todo-chip on' : 'task-todo-chip'} onClick={() => change({ dueChoice: choice })}>
            {label}
          </button>
        ))}
      </div>
      {draft.dueChoice === 'pick' && <MiniDatePicker value={draft.pickedDate} onSelect={(date) => change({ pickedDate: date })} />}
      {showCalendarToggle && (
        <label className="task-todo-calendar-check">
          <input type="checkbox" checked={draft.showOnCalendar} onChange={(event) => change({ showOnCalendar: event.target.checked })} />
          캘린더에 표시
        </label>
      )}
      <div className="task-todo-form-actions">
        <button type="button" onClick={onCancel}>
          취소
        </button>
        <button type="submit" className="primary" disabled={blank || busy}>
          {submitLabel}
        </button>
      </div>
    </form>
  )
}
