import { useState } from 'react'
import type { TodoFolderEntry } from '../../data/todos/todoOps'
import { EmojiText } from '../emoji/EmojiText'

/// A filtered list of every folder to choose the panel's folder from.
export function TodoFolderPicker({ folders, currentId, onPick, onClose }: {
  folders: TodoFolderEntry[]
  currentId: number | null
  onPick(id: number): void
  onClose(): void
}) {
  const [filter, setFilter] = useState('')
  const needle = filter.trim().toLowerCase()
  const rows = folders.filter((folder) => folder.path.toLowerCase().includes(needle) || folder.name.toLowerCase().includes(needle))
  return (
    <div className="task-todo-picker">
      <div className="task-todo-picker-head">
        <input autoFocus placeholder="폴더 검색" value={filter} onChange={(event) => setFilter(event.target.value)} />
        <button type="button" className="task-todo-head-btn" onClick={onClose}>
          닫기
        </button>
      </div>
      <div className="task-todo-picker-list">
        {rows.length === 0 && <div className="task-todo-empty">폴더가 없습니다.</div>}
        {rows.map((folder) => (
          <button key={folder.id} type="button" className={folder.id === currentId ? 'task-todo-folder-option on' : 'task-todo-folder-option'} onClick={() => onPick(folder.id)}>
            <EmojiText text={folder.path} />
          </button>
        ))}
      </div>
    </div>
  )
}
