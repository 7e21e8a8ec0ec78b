import { PanelLeftClose, PanelLeftOpen, Plus } from 'lucide-react'
import { useRef, useState, type KeyboardEvent } from 'react'
import { api } from '../../data/api'
import { EmojiPickerButton } from '../emoji/EmojiPickerButton'
import { insertAtCaret } from '../workspace/insertAtCaret'
import type { SidebarWorkspace } from './sidebarWorkspace'

interface FolderCreateBarProps {
  workspace: SidebarWorkspace
  collapsed: boolean
  onToggleCollapsed(): void
}

/// The new-folder input with its emoji button, and the toggle that folds the whole sidebar.
export function FolderCreateBar({ workspace, collapsed, onToggleCollapsed }: FolderCreateBarProps) {
  const [name, setName] = useState('')
  const input = useRef<HTMLInputElement>(null)

  const create = async () => {
    const trimmed = name.trim()
    if (!trimmed) return
    try {
      const folder = await api.createProject({ name: trimmed })
      setName('')
      await workspace.reloadFolders()
      workspace.openFolder(folder.id)
    } catch (error) {
      workspace.showError(error)
    }
  }

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter also ends a Korean syllable; that Enter belongs to the input method.
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return
    event.preventDefault()
    void create()
  }

  const toggleTitle = collapsed ? '폴더 목록 펼치기' : '폴더 목록 접기'
  return (
    <div className="task-project-add">
      {!collapsed && (
        <>
          <Plus size={14} />
          <input
            ref={input}
            value={name}
            placeholder="새 폴더..."
            aria-label="새 폴더"
            onChange={(event) => setName(event.target.value)}
            onKeyDown={onKeyDown}
          />
          <EmojiPickerButton onPick={(emoji) => input.current && setName(insertAtCaret(input.current, emoji))} />
        </>
      )}
      <button type="button" className="task-sidebar-toggle" title={toggleTitle} aria-label={toggleTitle} onClick={onToggleCollapsed}>
        {collapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
      </button>
    </div>
  )
}
