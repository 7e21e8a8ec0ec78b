/// The overview of the whole canvas shown while panning; pressing or dragging on it centres the view there.
import { useRef, type PointerEvent as ReactPointerEvent, type RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import { MAP_H, MAP_SCALE, MAP_W } from './boardConstants'
import type { Rect } from './boardGeometry'

interface MinimapProps {
  cards: { item: ItemObject; rect: Rect; accent: string }[]
  scrollRef: RefObject<HTMLDivElement | null>
  zoom: number
  /// Changes on every scroll, so the view rectangle follows.
  scrollTick: number
  onDragChange?(dragging: boolean): void
}

export function BoardMinimap({ cards, scrollRef, zoom, onDragChange }: MinimapProps) {
  const dragging = useRef(false)
  const scroll = scrollRef.current
  const view = scroll
    ? { x: scroll.scrollLeft / zoom, y: scroll.scrollTop / zoom, w: scroll.clientWidth / zoom, h: scroll.clientHeight / zoom }
    : { x: 0, y: 0, w: 0, h: 0 }

  const centreAt = (event: ReactPointerEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect()
    const target = scrollRef.current
    if (!target) return
    const x = (event.clientX - box.left) / MAP_SCALE
    const y = (event.clientY - box.top) / MAP_SCALE
    target.scrollLeft = x * zoom - target.clientWidth / 2
    target.scrollTop = y * zoom - target.clientHeight / 2
  }

  return (
    <div className="board-minimap" style={{ position: 'absolute' }}>
      <svg
        width={MAP_W}
        height={MAP_H}
        style={{ touchAction: 'none' }}
        onPointerDown={(event) => {
          event.currentTarget.setPointerCapture?.(event.pointerId)
          dragging.current = true
          onDragChange?.(true)
          centreAt(event)
        }}
        onPointerMove={(event) => dragging.current && centreAt(event)}
        onPointerUp={() => {
          dragging.current = false
          onDragChange?.(false)
        }}
      >
        {cards.map(({ item, rect, accent }) => (
          <rect
            key={item.id}
            className={`board-minimap-card ${item.kind}`}
            x={rect.x * MAP_SCALE}
            y={rect.y * MAP_SCALE}
            width={rect.w * MAP_SCALE}
            height={rect.h * MAP_SCALE}
            style={{ fill: accent }}
          />
        ))}
        <rect
          className="board-minimap-view"
          x={view.x * MAP_SCALE}
          y={view.y * MAP_SCALE}
          width={view.w * MAP_SCALE}
          height={view.h * MAP_SCALE}
        />
      </svg>
    </div>
  )
}
