/// The cards being dragged outside the board, following the pointer above the workspace.
import { createPortal } from 'react-dom'
import type { ItemObject } from '../../data/api'
import type { DragMember } from './cardDrag'
import { overlayRoot } from './overlayRoot'

interface DragGhostProps {
  ghost: { at: { x: number; y: number }; members: DragMember[]; grabbed: number }
  items: ItemObject[]
  zoom: number
}

export function DragGhost({ ghost, items, zoom }: DragGhostProps) {
  const grabbed = ghost.members.find((member) => member.id === ghost.grabbed)!
  const byId = new Map(items.map((item) => [item.id, item]))
  return createPortal(
    <div className="board-drag-ghost-layer" style={{ position: 'fixed', inset: 0, pointerEvents: 'none' }}>
      {ghost.members.map((member) => {
        const item = byId.get(member.id)
        if (!item) return null
        const showTitle = item.kind !== 'todo' || item.title.trim() !== ''
        return (
          <div
            key={member.id}
            className={`board-card board-drag-ghost ${item.kind}`}
            style={{
              position: 'absolute',
              left: ghost.at.x + (member.origin.x - grabbed.origin.x) * zoom,
              top: ghost.at.y + (member.origin.y - grabbed.origin.y) * zoom,
              width: member.size.w,
              height: member.size.h,
              transform: `scale(${zoom})`,
              transformOrigin: '0 0',
            }}
          >
            {showTitle && <div className="board-card-title">{item.title.trim() === '' ? '(제목 없음)' : item.title}</div>}
            <div className="board-card-content">{item.content}</div>
          </div>
        )
      })}
    </div>,
    overlayRoot(),
  )
}
