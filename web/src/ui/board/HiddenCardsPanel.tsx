/// The list of hidden cards with restore, and the detail of the one selected.
import { CheckSquare, StickyNote, Trash2, X } from 'lucide-react'
import { useEffect, useRef } from 'react'
import type { ItemObject } from '../../data/api'
import { itemDisplayLabel } from '../../data/checklist'
import { Markdown } from '../markdown/Markdown'
import type { Point } from './boardGeometry'

interface HiddenCardsPanelProps {
  items: ItemObject[]
  selectedId: number | null
  onSelect(id: number | null): void
  onRestore(item: ItemObject): void
  onDelete(item: ItemObject, anchor: Point): unknown
  onOpen(item: ItemObject): void
  onClose(): void
}

export function HiddenCardsPanel({ items, selectedId, onSelect, onRestore, onDelete, onOpen, onClose }: HiddenCardsPanelProps) {
  const panel = useRef<HTMLDivElement>(null)
  const detail = useRef<HTMLDivElement>(null)
  const selected = items.find((item) => item.id === selectedId) ?? null
  const latestClose = useRef(onClose)
  latestClose.current = onClose

  // A press outside the panels and the button that opened them closes both.
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node
      if (panel.current?.contains(target) || detail.current?.contains(target)) return
      if (target instanceof Element && target.closest('.board-hidden-btn')) return
      latestClose.current()
    }
    document.addEventListener('pointerdown', onPress)
    return () => document.removeEventListener('pointerdown', onPress)
  }, [])

  return (
    <>
      <div className="board-hidden-panel" ref={panel} style={{ position: 'absolute' }}>
        {items.map((item) => (
          <div
            key={item.id}
            className={item.id === selectedId ? 'board-hidden-row selected' : 'board-hidden-row'}
            onClick={() => onSelect(item.id === selectedId ? null : item.id)}
          >
            {item.kind === 'todo' ? <CheckSquare size={12} /> : <StickyNote size={12} />}
            <span className="board-hidden-title">{itemDisplayLabel(item)}</span>
            <button
              type="button"
              title="보드로 복원"
              onClick={(event) => {
                event.stopPropagation()
                onRestore(item)
              }}
            >
              복원
            </button>
          </div>
        ))}
      </div>
      {selected && (
        <div
          className="board-hidden-detail"
          ref={detail}
          style={{ position: 'absolute', overflow: 'auto' }}
          onWheel={(event) => event.stopPropagation()}
        >
          <div className="board-hidden-detail-head">
            <span className="board-hidden-detail-title">{itemDisplayLabel(selected)}</span>
            <button
              type="button"
              title="삭제"
              onClick={(event) => {
                const box = event.currentTarget.getBoundingClientRect()
                onDelete(selected, { x: box.left + box.width / 2, y: box.top })
              }}
            >
              <Trash2 size={13} />
            </button>
            <button type="button" title="닫기" onClick={() => onSelect(null)}>
              <X size={13} />
            </button>
          </div>
          {selected.due_date && <div className="board-hidden-detail-date">마감 {selected.due_date}</div>}
          <div className="board-hidden-detail-content" title="클릭하여 편집" onClick={() => onOpen(selected)}>
            {selected.content.trim() ? <Markdown text={selected.content} taskLinks /> : '(내용 없음)'}
          </div>
        </div>
      )}
    </>
  )
}
