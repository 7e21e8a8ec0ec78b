import { useEffect, useRef } from 'react'

export interface FolderMenuState {
  folderId: number
  active: boolean
  x: number
  y: number
}

interface FolderContextMenuProps {
  menu: FolderMenuState
  onAddSub(): void
  onDelete(): void
  onClose(): void
}

/// The right-click menu of a folder row; any press outside closes it.
export function FolderContextMenu({ menu, onAddSub, onDelete, onClose }: FolderContextMenuProps) {
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose()
    }
    document.addEventListener('pointerdown', onPress)
    return () => document.removeEventListener('pointerdown', onPress)
  }, [onClose])

  const choose = (action: () => void) => () => {
    onClose()
    action()
  }
  return (
    <div ref={box} className="folder-context-menu" role="menu" style={{ left: menu.x, top: menu.y }}>
      {menu.active && (
        <button type="button" role="menuitem" title="이 폴더 아래에 하위 폴더 추가" onClick={choose(onAddSub)}>
          새폴더
        </button>
      )}
      <button type="button" role="menuitem" className="danger" title="폴더 삭제 (내부의 모든 할 일과 메모 포함)" onClick={choose(onDelete)}>
        삭제
      </button>
    </div>
  )
}
