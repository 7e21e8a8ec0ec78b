/// Editing one calendar todo from the home calendar with the todo panel's form.
import { useEffect, useRef, useState } from 'react'
import { createPortal } from 'react-dom'
import { errorText } from '../../data/errorText'
import type { ItemObject } from '../../data/rows/rowMappers'
import { loadCalendarTodo } from '../../data/todos/calendarTodos'
import { updateFolderCard, updateInboxTodo } from '../../data/todos/todoOps'
import { TodoComposeForm } from '../todoPanel/TodoComposeForm'
import type { SubmittedTodo } from '../../data/todos/todoViews'
import { popoverPlacement, useDismiss } from './CalendarDayPopover'
import type { AnchorRect } from './calendarGeometry'

export const TODO_FOLDER_CHANGED = '할일 폴더가 변경되었습니다. 다시 열어 주세요.'

export interface CalendarTodoPopoverProps {
  itemId: number
  anchor: AnchorRect
  onClose(): void
  onChanged(): void
}

export function CalendarTodoPopover({ itemId, anchor, onClose, onChanged }: CalendarTodoPopoverProps) {
  const box = useRef<HTMLDivElement>(null)
  const [loaded, setLoaded] = useState<{ item: ItemObject; inbox: boolean } | null>(null)
  const [error, setError] = useState('')
  const [saving, setSaving] = useState(false)
  const alive = useRef(true)
  useDismiss(box, () => !saving && onClose())

  useEffect(() => {
    alive.current = true
    loadCalendarTodo(itemId).then(
      (todo) => alive.current && setLoaded(todo),
      (failure) => alive.current && setError(errorText(failure)),
    )
    return () => {
      alive.current = false
    }
  }, [itemId])

  const submit = async (todo: SubmittedTodo) => {
    if (saving || !loaded) return
    setSaving(true)
    setError('')
    try {
      const now = await loadCalendarTodo(itemId)
      if (now.inbox !== loaded.inbox) throw new Error(TODO_FOLDER_CHANGED)
      if (now.inbox) await updateInboxTodo(itemId, todo)
      else await updateFolderCard(now.item, { title: todo.title, due: todo.due, showOnCalendar: todo.showOnCalendar })
      if (!alive.current) return
      onChanged()
      onClose()
    } catch (failure) {
      if (alive.current) setError(errorText(failure))
    } finally {
      if (alive.current) setSaving(false)
    }
  }

  const placement = popoverPlacement(anchor)
  return createPortal(
    <div
      ref={box}
      className="calendar-day-popover"
      role="dialog"
      aria-label="할일 편집"
      style={{ top: Math.max(8, placement.top), left: Math.max(8, placement.left) }}
    >
      <div className="calendar-day-head">
        <span>할일 편집</span>
        <button type="button" className="calendar-day-action" aria-label="닫기" disabled={saving} onClick={onClose}>
          ×
        </button>
      </div>
      {error && (
        <div className="calendar-day-error" role="alert">
          {error}
        </div>
      )}
      {!loaded && !error && <div role="status">할일을 불러오는 중…</div>}
      {loaded && (
        <fieldset disabled={saving} className="calendar-todo-fieldset">
          <TodoComposeForm
            submitLabel={saving ? '저장 중…' : '저장'}
            showCalendarToggle
            showDetail={loaded.inbox}
            busy={saving}
            initial={{
              title: loaded.item.title,
              detail: loaded.inbox ? loaded.item.content : '',
              dueChoice: 'pick',
              ...(loaded.item.due_date ? { pickedDate: loaded.item.due_date } : {}),
              showOnCalendar: loaded.item.show_on_calendar,
            }}
            onSubmit={(todo) => void submit(todo)}
            onCancel={onClose}
          />
        </fieldset>
      )}
    </div>,
    document.body,
  )
}
