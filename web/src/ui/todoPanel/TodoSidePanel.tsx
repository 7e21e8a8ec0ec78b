import { ChevronDown, ListTodo, X } from 'lucide-react'
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react'
import { errorText } from '../../data/errorText'
import { listAllTodoFolders, type TodoFolderEntry } from '../../data/todos/todoOps'
import { EmojiText } from '../emoji/EmojiText'
import { useRowWindow } from '../useRowWindow'
import { FolderTodoList } from './FolderTodoList'
import { InboxTodoList } from './InboxTodoList'
import { TodoFolderPicker } from './TodoFolderPicker'
import { todayDate } from './todoDue'
import type { TodoPanelControls, TodoPanelForm } from './todoPanelForms'
import { readTodoPanelFolder, writeTodoPanelFolder } from './todoPanelFolder'
import { cardListRows } from './todoPanelRows'
import { useOutsideClose } from './useOutsideClose'
import { useTodoPanelData } from './useTodoPanelData'

/// The least height of an open todo row with the gap below it, in pixels.
const TODO_ROW_HEIGHT = 24

export interface TodoSidePanelProps {
  open: boolean
  onClose(): void
  /// The header button that toggles the panel: pressing it is not an outside press.
  ignoreCloseRef?: RefObject<HTMLElement | null>
  /// A folder's cards changed: the workspace reloads that folder's board when it shows it.
  onItemsChanged?(folderId: number): void
  forceInbox?: boolean
}

/// The todo panel over the workspace: the inbox's todos or one folder's todo cards.
export function TodoSidePanel({ open, onClose, ignoreCloseRef, onItemsChanged, forceInbox }: TodoSidePanelProps) {
  const panel = useRef<HTMLElement>(null)
  const [folderId, setFolderId] = useState<number | null>(readTodoPanelFolder)
  const [menuOpen, setMenuOpen] = useState(false)
  const [pickerOpen, setPickerOpen] = useState(false)
  // Every folder, as the picker last loaded them; also names a chosen folder that has no open todos.
  const [allFolders, setAllFolders] = useState<TodoFolderEntry[]>([])
  const [form, setForm] = useState<TodoPanelForm | null>(null)
  const [confirm, setConfirm] = useState<{ question: string; operation: () => Promise<unknown> } | null>(null)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const [doneOpen, setDoneOpen] = useState(false)
  const { lists, refresh } = useTodoPanelData(open, folderId, setError)
  const body = useRef<HTMLDivElement>(null)
  const cardRows = useMemo(() => cardListRows(lists.cards.open), [lists.cards.open])
  const openRows = folderId === null ? lists.inbox.open.length : cardRows
  const rowWindow = useRowWindow(body, openRows, TODO_ROW_HEIGHT)

  const choose = useCallback((id: number | null) => {
    setFolderId(id)
    writeTodoPanelFolder(id)
    setMenuOpen(false)
    setPickerOpen(false)
    setForm(null)
    setConfirm(null)
    // The error of the folder left behind says nothing about the one chosen.
    setError('')
  }, [])

  useEffect(() => {
    if (open && forceInbox) choose(null)
  }, [open, forceInbox, choose])

  const run = async (operation: () => Promise<unknown>) => {
    setBusy(true)
    setError('')
    try {
      await operation()
      setForm(null)
      setConfirm(null)
      await refresh()
      if (folderId !== null) onItemsChanged?.(folderId)
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      setBusy(false)
    }
  }

  const controls: TodoPanelControls = {
    busy,
    doneOpen,
    today: todayDate(),
    rows: { shown: rowWindow.shown, restHeight: (openRows - rowWindow.shown) * TODO_ROW_HEIGHT },
    form,
    setForm,
    toggleDone: () => setDoneOpen((now) => !now),
    run: (operation) => void run(operation),
    ask: (question, operation) => setConfirm({ question, operation }),
  }

  useOutsideClose(open, panel, ignoreCloseRef, onClose)

  // Escape closes the innermost thing first, the panel last.
  useEffect(() => {
    if (!open) return
    const press = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      if (confirm) setConfirm(null)
      else if (form) setForm(null)
      else if (pickerOpen) setPickerOpen(false)
      else if (menuOpen) setMenuOpen(false)
      else onClose()
    }
    // Ahead of the workspace's own Escape, which then leaves a page open under the panel alone.
    window.addEventListener('keydown', press, true)
    return () => window.removeEventListener('keydown', press, true)
  }, [open, confirm, form, pickerOpen, menuOpen, onClose])

  const openPicker = async () => {
    try {
      setAllFolders(await listAllTodoFolders())
      setPickerOpen(true)
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  const label =
    folderId === null
      ? '기본 할일'
      : ([...lists.folders, ...allFolders].find((folder) => folder.id === folderId)?.path ?? '폴더')

  return (
    <aside ref={panel} className={open ? 'task-todo-panel open' : 'task-todo-panel'} aria-hidden={!open}>
      <div className="task-todo-head">
        <ListTodo size={16} />
        <span>할일</span>
        <div className="task-todo-folder">
          <button type="button" className="task-todo-folder-select" aria-expanded={menuOpen} onClick={() => setMenuOpen((now) => !now)}>
            <span className="task-todo-folder-label">
              <EmojiText text={label} />
            </span>
            <ChevronDown size={14} />
          </button>
          {menuOpen && (
            <div className="task-todo-folder-menu">
              {pickerOpen ? (
                <TodoFolderPicker folders={allFolders} currentId={folderId} onPick={choose} onClose={() => setPickerOpen(false)} />
              ) : (
                <>
                  <button type="button" className="task-todo-folder-option" onClick={() => void openPicker()}>
                    다른 폴더…
                  </button>
                  <button type="button" className={folderId === null ? 'task-todo-folder-option on' : 'task-todo-folder-option'} onClick={() => choose(null)}>
                    기본 할일
                  </button>
                  {lists.folders.map((folder) => (
                    <button key={folder.id} type="button" className={folder.id === folderId ? 'task-todo-folder-option on' : 'task-todo-folder-option'} onClick={() => choose(folder.id)}>
                      <EmojiText text={folder.path} />
                    </button>
                  ))}
                </>
              )}
            </div>
          )}
        </div>
        <button type="button" className="task-todo-head-btn" title="닫기" aria-label="닫기" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
      <div className="task-todo-body" ref={body} onScroll={rowWindow.measure}>
        {error && <div className="task-todo-error">{error}</div>}
        {folderId === null ? (
          <InboxTodoList lists={lists.inbox} controls={controls} />
        ) : (
          <FolderTodoList folderId={folderId} lists={lists.cards} controls={controls} />
        )}
      </div>
      {confirm && (
        <div className="task-todo-confirm">
          <div className="task-todo-confirm-question">{confirm.question}</div>
          <div className="task-todo-form-actions">
            <button type="button" onClick={() => setConfirm(null)}>
              취소
            </button>
            <button type="button" className="danger" disabled={busy} onClick={() => void run(confirm.operation)}>
              삭제
            </button>
          </div>
        </div>
      )}
    </aside>
  )
}
