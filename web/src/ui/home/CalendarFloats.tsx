/// The calendar's floating notes: the hover card of a bar and the note that follows a move.
import { useLayoutEffect, useRef, useState } from 'react'
import type { HoverTarget } from './CalendarItem'
import type { MovePreview } from './useCalendarItemMove'

const EDGE_PX = 8
const OFFSET_PX = 12

/// The corner 12 px right and below the point, kept 8 px inside the window.
function floatAt(x: number, y: number, width: number, height: number): { left: number; top: number } {
  return {
    left: Math.max(EDGE_PX, Math.min(x + OFFSET_PX, window.innerWidth - width - EDGE_PX)),
    top: Math.max(EDGE_PX, Math.min(y + OFFSET_PX, window.innerHeight - height - EDGE_PX)),
  }
}

export function CalendarHoverCard({ target }: { target: HoverTarget }) {
  const card = useRef<HTMLDivElement>(null)
  const [height, setHeight] = useState(80)
  useLayoutEffect(() => {
    if (card.current) setHeight(card.current.offsetHeight || 80)
  }, [target])
  const width = Math.min(Math.max(target.barWidth, 320), window.innerWidth - 2 * EDGE_PX)
  const kind = target.segment.event.todoItemId !== undefined ? 'todo' : target.segment.kind
  return (
    <div
      ref={card}
      className={`home-calendar-expanded ${kind}`}
      role="tooltip"
      style={{
        width,
        ...floatAt(target.x, target.y, width, height),
        ...(target.segment.color ? { '--bar-color': target.segment.color } : {}),
      } as React.CSSProperties}
    >
      <strong>{target.segment.title}</strong>
      <span>{target.timeText}</span>
    </div>
  )
}

export function CalendarMoveNote({ preview }: { preview: MovePreview }) {
  const status = preview.saving ? '저장 중…' : preview.date ? `${preview.date}로 이동` : '밖에 놓으면 취소'
  return (
    <div className="home-calendar-move-preview" role="status" style={floatAt(preview.x, preview.y, 248, 100)}>
      <strong>{preview.entry.title}</strong>
      <span>{status}</span>
    </div>
  )
}
