import type { ItemObject } from '../../data/rows/rowMappers'
import { buildSnippet } from '../../data/textHelpers'
import { createInboxTodo, deleteInboxTodo, toggleInboxTodo, updateInboxTodo } from '../../data/todos/todoOps'
import { DoneSection } from './DoneSection'
import { TodoComposeForm } from './TodoComposeForm'
import { draftFromDue } from './todoDue'
import { isForm, type TodoPanelControls } from './todoPanelForms'
import { RowsToCome } from './RowsToCome'
import { TodoRow } from './TodoRow'

/// The inbox's single todos: title, free detail, due date.
export function InboxTodoList({ lists, controls }: { lists: { open: ItemObject[]; done: ItemObject[] }; controls: TodoPanelControls }) {
  const { busy, form, setForm, run, ask } = controls
  return (
    <>
      {isForm(form, 'add') ? (
        <TodoComposeForm submitLabel="추가" showCalendarToggle busy={busy} onSubmit={(todo) => run(() => createInboxTodo(todo))} onCancel={() => setForm(null)} />
      ) : (
        <button type="button" className="task-todo-add" disabled={busy} onClick={() => setForm({ kind: 'add' })}>
          할일 추가
        </button>
      )}
      {lists.open.slice(0, controls.rows.shown).map((item) =>
        isForm(form, 'edit-inbox', item.id) ? (
          <TodoComposeForm
            key={item.id}
            submitLabel="저장"
            showCalendarToggle
            busy={busy}
            initial={{ title: item.title, detail: item.content, showOnCalendar: item.show_on_calendar, ...draftFromDue(item.due_date) }}
            onSubmit={(todo) => run(() => updateInboxTodo(item.id, todo))}
            onCancel={() => setForm(null)}
          />
        ) : (
          <TodoRow
            key={item.id}
            checked={false}
            title={item.title}
            snippet={buildSnippet(item.content, '')}
            due={item.due_date}
            today={controls.today}
            busy={busy}
            onToggle={() => run(() => toggleInboxTodo(item))}
            onOpen={() => setForm({ kind: 'edit-inbox', itemId: item.id })}
            onDelete={() => ask('이 할일을 삭제할까요?', () => deleteInboxTodo(item.id))}
          />
        ),
      )}
      <RowsToCome height={controls.rows.restHeight} />
      {lists.open.length === 0 && !isForm(form, 'add') && <div className="task-todo-empty">남은 할일이 없습니다.</div>}
      {lists.done.length > 0 && (
        <DoneSection open={controls.doneOpen} onToggle={controls.toggleDone} count={lists.done.length}>
          {lists.done.map((item) => (
            <TodoRow key={item.id} checked title={item.title} today={controls.today} busy={busy} onToggle={() => run(() => toggleInboxTodo(item))} />
          ))}
        </DoneSection>
      )}
    </>
  )
}
