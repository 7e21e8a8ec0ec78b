/// The card editor's head menu: a button that opens a small menu fixed below it, in the workspace's
/// layer. A second click, a press outside or Escape closes it.
import { MoreVertical } from 'lucide-react'
import { useRef, useState } from 'react'
import { CommandButton } from '../commands/CommandButton'
import { COPIED_ICON, EDITOR_HEAD_MENU, type EditorMenuContext } from '../commands/editorCommands'
import { FloatingMenu, type MenuPlace } from './FloatingMenu'

export interface EditorHeadMenuProps {
  context: Omit<EditorMenuContext, 'closeMenu'>
}

const MENU_WIDTH = 120

export function EditorHeadMenu({ context }: EditorHeadMenuProps) {
  const [place, setPlace] = useState<MenuPlace | null>(null)
  const button = useRef<HTMLButtonElement>(null)

  const toggle = () => {
    if (place) return setPlace(null)
    const box = button.current!.getBoundingClientRect()
    const left = Math.min(Math.max(8, box.right - MENU_WIDTH), window.innerWidth - MENU_WIDTH - 8)
    setPlace({ left, top: box.bottom + 4 })
  }

  const menuContext: EditorMenuContext = { ...context, closeMenu: () => setPlace(null) }
  return (
    <>
      <button ref={button} type="button" className="board-editor-menu-btn" title="복사/검색/이미지/인쇄" onClick={toggle}>
        <MoreVertical size={16} />
      </button>
      {place && (
        <FloatingMenu className="board-head-menu" place={place} owner={button} layer={button.current?.closest('.task-view')} onClose={() => setPlace(null)}>
          {EDITOR_HEAD_MENU.map((command) => (
            <CommandButton
              key={command.id}
              command={command.id === 'editor.copy' && context.copied ? { ...command, icon: COPIED_ICON } : command}
              context={menuContext}
              iconSize={13}
            />
          ))}
        </FloatingMenu>
      )}
    </>
  )
}
