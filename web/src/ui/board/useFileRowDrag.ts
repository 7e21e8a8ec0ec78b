/// Dragging a row of list mode's file list onto a sidebar folder: a ghost of the row follows the
/// pointer once it moved more than 3 pixels, the folder under it is reported, and a release there
/// moves the card. A moved drag swallows the click that follows.
import { useMemo, useRef, useState, type MouseEvent, type PointerEvent } from 'react'
import { DRAG_THRESHOLD } from './boardConstants'
import { beyondThreshold } from './cardDrag'
import { eventPoint, type ScreenPoint } from './boardGeometry'
import { hoveredFolder } from './folderDropTarget'

export interface RowGhost {
  id: number
  x: number
  y: number
  width: number
}

/// The row handlers; the row passes its card id.
export interface RowHandlers {
  onPointerDown(id: number, event: PointerEvent<HTMLElement>): void
  onPointerMove(id: number, event: PointerEvent<HTMLElement>): void
  onPointerUp(): void
  onPointerCancel(): void
  onClickCapture(event: MouseEvent<HTMLElement>): void
}

interface RowDragDeps {
  projectId: number
  onHover(folderId: number | null): void
  onDrop(id: number, folderId: number): void
}

export function useFileRowDrag(latest: () => RowDragDeps) {
  const drag = useRef<{ id: number; press: ScreenPoint; grab: { x: number; y: number }; width: number; moved: boolean; hover: number | null } | null>(null)
  const swallowClick = useRef(false)
  const [ghost, setGhost] = useState<RowGhost | null>(null)

  const finish = (drop: boolean) => {
    const current = drag.current
    drag.current = null
    setGhost(null)
    if (!current) return
    if (current.hover !== null) latest().onHover(null)
    if (!current.moved) return
    swallowClick.current = true
    const deps = latest()
    if (drop && current.hover !== null && current.hover !== deps.projectId) deps.onDrop(current.id, current.hover)
  }
  const finishRef = useRef(finish)
  finishRef.current = finish

  // Stable: everything they read is in refs.
  const handlers = useMemo<RowHandlers>(
    () => ({
      onPointerDown(id, event) {
        if (event.button !== 0) return
        event.currentTarget.setPointerCapture?.(event.pointerId)
        const box = event.currentTarget.getBoundingClientRect()
        drag.current = { id, press: eventPoint(event), grab: { x: event.clientX - box.left, y: event.clientY - box.top }, width: box.width, moved: false, hover: null }
      },
      onPointerMove(id, event) {
        const current = drag.current
        if (!current || current.id !== id) return
        if (!current.moved && !beyondThreshold(current.press, eventPoint(event), DRAG_THRESHOLD)) return
        current.moved = true
        setGhost({ id, x: event.clientX - current.grab.x, y: event.clientY - current.grab.y, width: current.width })
        const hover = hoveredFolder(event.clientX, event.clientY)
        if (hover !== current.hover) {
          current.hover = hover
          latest().onHover(hover)
        }
      },
      onPointerUp: () => finishRef.current(true),
      onPointerCancel: () => finishRef.current(false),
      onClickCapture(event) {
        if (!swallowClick.current) return
        swallowClick.current = false
        event.stopPropagation()
        event.preventDefault()
      },
    }),
    [],
  )

  return { ghost, draggingId: ghost?.id ?? null, handlers }
}
