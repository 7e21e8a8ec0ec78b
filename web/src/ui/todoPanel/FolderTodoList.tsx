import { useMemo } from 'react'
import { addItemToFolderCard, createFolderTodoCard, deleteFolderCard, deleteFolderCardItem, toggleFolderCardItem, updateFolderCard,
  updateFolderCardItem } from '../../data/todos/todoOps'
import type { ItemObject } from '../../data/rows/rowMappers'
import { toCardView } from '../../data/todos/todoViews'
import { DoneSection } from './DoneSection'
import { TodoComposeForm } from './TodoComposeForm'
import { draftFromDue, DueChip } from './todoDue'
import { isForm, type TodoPanelControls } from './todoPanelForms'
import { RowsToCome } from './RowsToCome'
import { cardsWithinRows } from './todoPanelRows'
import { TodoRow } from './TodoRow'

/// `entries` caps the entries drawn, for the last card the row window reaches; none draws them all.
function TodoCard({ card, entries, controls }: { card: ItemObject; entries?: number; controls: TodoPanelControls }) {
  const { busy, form, setForm, run, ask } = controls
  // Built when the card is first drawn, and again only for a card read anew.
  const view = useMemo(() => toCardView(card), [card])
  return (
    <div className="task-todo-card" data-card-id={card.id}>
      {isForm(form, 'edit-card', card.id) ? (
        <TodoComposeForm
          submitLabel="저장"
          showCalendarToggle
          showDetail={false}
          busy={busy}
          initial={{ title: card.title, showOnCalendar: card.show_on_calendar, ...draftFromDue(card.due_date) }}
          onSubmit={(todo) => run(() => updateFolderCard(card, { title: todo.title, due: todo.due, showOnCalendar: todo.showOnCalendar }))}
          onCancel={() => setForm(null)}
        />
      ) : (
        <div className="task-todo-row task-todo-card-head">
          <div
            className="task-todo-text clickable"
            role="button"
            tabIndex={0}
            onClick={() => setForm({ kind: 'edit-card', itemId: card.id })}
            onKeyDown={(event) => event.key === 'Enter' && setForm({ kind: 'edit-card', itemId: card.id })}
          >
            <div className="task-todo-title task-todo-card-title">{view.title}</div>
          </div>
          <DueChip due={card.due_date} today={controls.today} />
          <button type="button" className="task-todo-head-btn task-todo-add-icon" title="항목 추가" aria-label="항목 추가" disabled={busy}
            onClick={() => setForm({ kind: 'add-entry', itemId: card.id })} />
          <button type="button" className="task-todo-head-btn task-todo-delete-icon" title="카드 삭제" aria-label="카드 삭제" disabled={busy}
            onClick={() => ask(`'${view.title}' 카드를 삭제할까요?`, () => deleteFolderCard(card.id))} />
        </div>
      )}
      {isForm(form, 'add-entry', card.id) && (
        <TodoComposeForm submitLabel="추가" showCalendarToggle={false} busy={busy} onSubmit={(todo) => run(() => addItemToFolderCard(card, todo))} onCancel={() => setForm(null)} />
      )}
      {view.items.slice(0, entries).map((entry) =>
        isForm(form, 'edit-entry', card.id, entry.index) ? (
          <TodoComposeForm
            key={entry.index}
            submitLabel="저장"
            showCalendarToggle={false}
            busy={busy}
            initial={{ title: entry.title, detail: entry.detail, ...draftFromDue(entry.due) }}
            onSubmit={(todo) => run(() => updateFolderCardItem(card, entry.index, todo))}
            onCancel={() => setForm(null)}
          />
        ) : (
          <TodoRow
            key={entry.index}
            entry
            checked={entry.checked}
            title={entry.title}
            snippet={entry.detail}
            due={entry.due}
            today={controls.today}
            busy={busy}
            onToggle={() => run(() => toggleFolderCardItem(card, entry.index))}
            onOpen={() => setForm({ kind: 'edit-entry', itemId: card.id, index: entry.index })}
            onDelete={() => ask('이 항목을 삭제할까요?', () => deleteFolderCardItem(card, entry.index))}
          />
        ),
      )}
    </div>
  )
}

/// One folder's todo cards, each a checklist.
export function FolderTodoList({ folderId, lists, controls }: { folderId: number; lists: { open: ItemObject[]; done: ItemObject[] }; controls: TodoPanelControls }) {
  const { busy, form, setForm, run } = controls
  return (
    <>
      {isForm(form, 'add') ? (
        <TodoComposeForm submitLabel="카드 추가" showCalendarToggle busy={busy} onSubmit={(todo) => run(() => createFolderTodoCard(folderId, todo))} onCancel={() => setForm(null)} />
      ) : (
        <button type="button" className="task-todo-add" disabled={busy} onClick={() => setForm({ kind: 'add' })}>
          할일카드 추가
        </button>
      )}
      {cardsWithinRows(lists.open, controls.rows.shown).map(({ card, entries }) => (
        <TodoCard key={card.id} card={card} entries={entries} controls={controls} />
      ))}
      <RowsToCome height={controls.rows.restHeight} />
      {lists.open.length === 0 && !isForm(form, 'add') && <div className="task-todo-empty">이 폴더에 남은 할일 카드가 없습니다.</div>}
      {lists.done.length > 0 && (
        <DoneSection open={controls.doneOpen} onToggle={controls.toggleDone} count={lists.done.length}>
          {lists.done.map((card) => (
            <TodoCard key={card.id} card={card} controls={controls} />
          ))}
        </DoneSection>
      )}
    </>
  )
}
