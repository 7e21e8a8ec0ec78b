/// The card editor's head menu: a button that opens a small menu fixed below it, in the workspace's
/// layer. A second click, a press outside or Escape closes it.
import { MoreVertical, Share2 } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { createPortal } from 'react-dom'

export interface EditorHeadMenuProps {
  onShare(): void
}

const MENU_WIDTH = 120

export function EditorHeadMenu({ onShare }: EditorHeadMenuProps) {
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null)
  const button = useRef<HTMLButtonElement>(null)
  const menu = useRef<HTMLDivElement>(null)

  useEffect(() => {
    if (!place) return
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node
      if (menu.current?.contains(target) || button.current?.contains(target)) return
      setPlace(null)
    }
    // Escape closes the menu before the editor or anything else sees it.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      setPlace(null)
    }
    document.addEventListener('pointerdown', onPress, true)
    window.addEventListener('keydown', onKey, true)
    return () => {
      document.removeEventListener('pointerdown', onPress, true)
      window.removeEventListener('keydown', onKey, true)
    }
  }, [place])

  const toggle = () => {
    if (place) return setPlace(null)
    const box = button.current!.getBoundingClientRect()
    const left = Math.min(Math.max(8, box.right - MENU_WIDTH), window.innerWidth - MENU_WIDTH - 8)
    setPlace({ left, top: box.bottom + 4 })
  }

  const run = (action: () => void) => {
    setPlace(null)
    action()
  }

  const layer = button.current?.closest('.task-view') ?? document.body
  return (
    <>
      <button ref={button} type="button" className="board-editor-menu-btn" title="복사/검색/이미지/인쇄" onClick={toggle}>
        <MoreVertical size={16} />
      </button>
      {place &&
        createPortal(
          <div
            ref={menu}
            className="board-card-menu board-head-menu"
            style={{ left: place.left, top: place.top }}
            onPointerDown={(event) => event.stopPropagation()}
          >
            <button type="button" title="다른 루모라 사용자에게 메모 공유 (본문·이미지가 서버에 저장됨)" onClick={() => run(onShare)}>
              <Share2 size={13} />
              공유하기
            </button>
          </div>,
          layer,
        )}
    </>
  )
}
