/// The menu of a link drag released on empty canvas: a new memo there, a todo generated from the
/// source memo, or a card of another folder. Any press outside it closes it.
import { FolderSymlink, ListTodo, StickyNote } from 'lucide-react'
import { useEffect } from 'react'
import type { Point } from './boardGeometry'
import { LINK_MENU_W } from './boardLinks'

export interface LinkMenuProps {
  point: Point
  sourceIsMemo: boolean
  onMemo(): void
  onTodo(): void
  onOtherFolder(): void
  onClose(): void
}

export function LinkMenu({ point, sourceIsMemo, onMemo, onTodo, onOtherFolder, onClose }: LinkMenuProps) {
  useEffect(() => {
    document.addEventListener('pointerdown', onClose)
    return () => document.removeEventListener('pointerdown', onClose)
  }, [onClose])
  const entries = [
    { label: '메모', title: '이 위치에 메모를 만들고 연결', icon: StickyNote, run: onMemo },
    ...(sourceIsMemo
      ? [{ label: '할일(자동생성)', title: '메모 내용으로 할 일 카드를 만들어 연결 (미리보기 후 적용)', icon: ListTodo, run: onTodo }]
      : []),
    { label: '다른 폴더 연결', title: '다른 폴더의 카드와 연결', icon: FolderSymlink, run: onOtherFolder },
  ]
  return (
    <div
      className="board-card-menu board-link-menu"
      style={{ position: 'absolute', left: point.x, top: point.y, width: LINK_MENU_W }}
      onPointerDown={(event) => event.stopPropagation()}
    >
      {entries.map(({ label, title, icon: Icon, run }) => (
        <button
          key={label}
          type="button"
          title={title}
          onClick={() => {
            onClose()
            run()
          }}
        >
          <Icon size={12} /> {label}
        </button>
      ))}
    </div>
  )
}
