/// The card editor's head menu: a button that opens a small menu fixed below it, in the workspace's
/// layer. A second click, a press outside or Escape closes it.
import { MoreVertical } from 'lucide-react'
import { useRef, useState, type ReactNode } from 'react'
import { FloatingMenu, type MenuPlace } from './FloatingMenu'

export interface HeadMenuEntry {
  label: string
  title: string
  icon: ReactNode
  run(): void
  /// The menu stays open after this entry ("복사", which shows its own confirmation).
  keepOpen?: boolean
}

export interface EditorHeadMenuProps {
  entries: HeadMenuEntry[]
}

const MENU_WIDTH = 120

export function EditorHeadMenu({ entries }: EditorHeadMenuProps) {
  const [place, setPlace] = useState<MenuPlace | null>(null)
  const button = useRef<HTMLButtonElement>(null)

  const toggle = () => {
    if (place) return setPlace(null)
    const box = button.current!.getBoundingClientRect()
    const left = Math.min(Math.max(8, box.right - MENU_WIDTH), window.innerWidth - MENU_WIDTH - 8)
    setPlace({ left, top: box.bottom + 4 })
  }

  const choose = (entry: HeadMenuEntry) => {
    if (!entry.keepOpen) setPlace(null)
    entry.run()
  }

  return (
    <>
      <button ref={button} type="button" className="board-editor-menu-btn" title="복사/검색/이미지/인쇄" onClick={toggle}>
        <MoreVertical size={16} />
      </button>
      {place && (
        <FloatingMenu className="board-head-menu" place={place} owner={button} layer={button.current?.closest('.task-view')} onClose={() => setPlace(null)}>
          {entries.map((entry) => (
            <button key={entry.title} type="button" title={entry.title} onClick={() => choose(entry)}>
              {entry.icon}
              {entry.label}
            </button>
          ))}
        </FloatingMenu>
      )}
    </>
  )
}
