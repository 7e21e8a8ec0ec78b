/// A card of another folder drawn on this board through a cross link: dragged to a place of its own
/// on this board, or clicked to open it in its folder.
import { CheckSquare, FolderSymlink, StickyNote } from 'lucide-react'
import { memo, useRef, type PointerEvent as ReactPointerEvent } from 'react'
import type { ExternalItem } from '../../data/api'
import { preserveBlankLines } from '../../data/textHelpers'
import { isExternalLinkTarget } from '../kit/externalLinks'
import { Markdown } from '../markdown/Markdown'
import { CARD_H, CARD_W, DRAG_THRESHOLD } from './boardConstants'
import { clampToCanvas, eventPoint, type Point, type ScreenPoint } from './boardGeometry'
import { beyondThreshold } from './cardDrag'
import { cardShownText } from './cardContent'

/// What an external card asks of the board; one object for the board's whole life.
export interface ExternalCardHandlers {
  panReady(): boolean
  zoom(): number
  /// Where the card is drawn while dragged; null drops the override.
  preview(id: number, at: Point | null): void
  move(id: number, x: number, y: number): void
  open(folderId: number, itemId: number): void
}

interface ExternalCardProps {
  item: ExternalItem
  x: number
  y: number
  accent: string
  handlers: ExternalCardHandlers
}

function ExternalCardView({ item, x, y, accent, handlers }: ExternalCardProps) {
  const drag = useRef<{ pointerId: number; press: ScreenPoint; origin: Point; moved: boolean; at: Point } | null>(null)

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || handlers.panReady()) return
    if (event.target instanceof Element && isExternalLinkTarget(event.target)) return
    event.stopPropagation()
    event.currentTarget.setPointerCapture?.(event.pointerId)
    drag.current = { pointerId: event.pointerId, press: eventPoint(event), origin: { x, y }, moved: false, at: { x, y } }
  }

  const follow = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = drag.current
    if (!current || current.pointerId !== event.pointerId) return null
    const pointer = eventPoint(event)
    if (!current.moved && !beyondThreshold(current.press, pointer, DRAG_THRESHOLD)) return current
    current.moved = true
    const zoom = handlers.zoom()
    current.at = clampToCanvas(
      { x: current.origin.x + (pointer.x - current.press.x) / zoom, y: current.origin.y + (pointer.y - current.press.y) / zoom },
      { w: CARD_W, h: CARD_H },
    )
    handlers.preview(item.id, current.at)
    return current
  }

  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = follow(event)
    if (!current) return
    drag.current = null
    if (current.moved) handlers.move(item.id, current.at.x, current.at.y)
    else handlers.open(item.project_id, item.id)
  }

  const onPointerCancel = () => {
    if (!drag.current) return
    drag.current = null
    handlers.preview(item.id, null)
  }

  const classes = ['board-card', 'external', item.kind]
  if (item.kind === 'todo' && item.completed) classes.push('completed')
  return (
    <div
      className={classes.join(' ')}
      data-ext-port={item.id}
      title={`'${item.project_name}' 폴더의 카드 — 클릭해 이동`}
      style={{ position: 'absolute', left: x, top: y, width: CARD_W, height: CARD_H, ['--board-accent' as string]: accent }}
      onPointerDown={onPointerDown}
      onPointerMove={(event) => void follow(event)}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerCancel}
    >
      <div className="board-card-body">
        <span className="board-ext-badge">
          <FolderSymlink size={10} /> {item.project_name}
        </span>
        {item.kind === 'todo' && item.completed && <span className="board-card-date">완료</span>}
      </div>
      <div className="board-card-title">
        {item.kind === 'todo' ? <CheckSquare size={12} /> : <StickyNote size={12} />} {item.title.trim() === '' ? '(제목 없음)' : item.title}
      </div>
      <div className="board-card-content">
        <Markdown text={preserveBlankLines(cardShownText(item.content, { w: CARD_W, h: CARD_H }))} compact />
      </div>
    </div>
  )
}

export const ExternalCard = memo(ExternalCardView)
