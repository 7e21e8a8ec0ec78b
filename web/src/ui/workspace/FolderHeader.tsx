import { useEffect, useRef, useState, type KeyboardEvent } from 'react'
import type { ProjectObject } from '../../data/api'
import { EmojiPickerButton } from '../emoji/EmojiPickerButton'
import { EmojiText } from '../emoji/EmojiText'
import { insertAtCaret } from './insertAtCaret'

interface FolderHeaderProps {
  folder: ProjectObject
  editing: boolean
  /// An emoji picked before editing began, inserted when the field opens.
  pendingEmoji: string | null
  onStartEditing(pendingEmoji: string | null): void
  onEndEditing(): void
  /// Saves a changed, non-blank name.
  onRename(name: string): void
}

/// The selected folder's name above its board, edited in place.
export function FolderHeader({ folder, editing, pendingEmoji, onStartEditing, onEndEditing, onRename }: FolderHeaderProps) {
  const [draft, setDraft] = useState(folder.name)
  const field = useRef<HTMLInputElement>(null)
  const cancelled = useRef(false)

  useEffect(() => {
    if (!editing || !field.current) return
    const input = field.current
    cancelled.current = false
    input.value = folder.name
    input.setSelectionRange(input.value.length, input.value.length)
    setDraft(pendingEmoji ? insertAtCaret(input, pendingEmoji) : folder.name)
    input.focus()
    // Only the start of an edit takes the name and the pending emoji.
  }, [editing])

  const finish = () => {
    const name = draft.trim()
    if (!cancelled.current && name && name !== folder.name) onRename(name)
    onEndEditing()
  }
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter') field.current?.blur()
    if (event.key === 'Escape') {
      cancelled.current = true
      setDraft(folder.name)
      field.current?.blur()
    }
  }
  const pick = (emoji: string) => {
    if (editing && field.current) setDraft(insertAtCaret(field.current, emoji))
    else onStartEditing(emoji)
  }

  return (
    <div className="task-main-header">
      {editing ? (
        <input
          ref={field}
          className="task-project-title"
          value={draft}
          aria-label="폴더 이름"
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={finish}
        />
      ) : (
        <button type="button" className="task-project-title display" title="클릭하여 이름 수정" onClick={() => onStartEditing(null)}>
          <EmojiText text={folder.name} />
        </button>
      )}
      <EmojiPickerButton onPick={pick} size={16} title="제목에 이모지 삽입" />
    </div>
  )
}
