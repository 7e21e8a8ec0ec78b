/// Moving an image's markdown by dragging its picture.
import { EditorSelection } from '@codemirror/state'
import type { EditorView } from '@codemirror/view'
import { suppressLightbox } from '../../kit/lightboxSuppression'
import { imageSpanAt } from './imageSpans'

/// Below this distance a press and release is a click (the lightbox's), not a move.
export const DRAG_THRESHOLD_PX = 4
const GHOST_OFFSET_PX = 8

/// Moves the image markdown at `from..to` to `drop` in one change, the cursor after it. A drop
/// inside the image's own markdown (ends included) changes nothing.
export function moveImage(view: EditorView, from: number, to: number, drop: number): void {
  if (drop >= from && drop <= to) return
  const text = view.state.sliceDoc(from, to)
  const changes = view.state.changes([
    { from, to, insert: '' },
    { from: drop, insert: text },
  ])
  view.dispatch({ changes, selection: EditorSelection.cursor(changes.mapPos(drop, 1)), userEvent: 'move.drop' })
}

/// Starts following a primary-button press on the image whose widget sits at `pos`; nothing moves
/// until the pointer has travelled DRAG_THRESHOLD_PX.
export function beginImageDrag(view: EditorView, image: HTMLImageElement, pos: number, press: PointerEvent): void {
  // Only the selection changes while dragging, so the span found now holds at the drop.
  const span = imageSpanAt(view.state, pos)
  if (!span) return
  const startX = press.clientX
  const startY = press.clientY
  let ghost: HTMLElement | null = null

  const onMove = (event: PointerEvent) => {
    if (!ghost) {
      if (Math.hypot(event.clientX - startX, event.clientY - startY) < DRAG_THRESHOLD_PX) return
      ghost = image.cloneNode(false) as HTMLElement
      ghost.className = 'cm-md-image-ghost'
      document.body.append(ghost)
      view.focus()
    }
    ghost.style.left = `${event.clientX + GHOST_OFFSET_PX}px`
    ghost.style.top = `${event.clientY + GHOST_OFFSET_PX}px`
    const pos = view.posAtCoords({ x: event.clientX, y: event.clientY })
    if (pos !== null) view.dispatch({ selection: EditorSelection.cursor(pos) })
  }
  const finish = () => {
    window.removeEventListener('pointermove', onMove)
    window.removeEventListener('pointerup', onUp)
    window.removeEventListener('pointercancel', onCancel)
    ghost?.remove()
  }
  const onUp = (event: PointerEvent) => {
    const dragged = ghost !== null
    finish()
    if (!dragged) return
    // The browser still sends a click for the release; it must not open the lightbox.
    suppressLightbox()
    const drop = view.posAtCoords({ x: event.clientX, y: event.clientY })
    if (drop !== null) moveImage(view, span.from, span.to, drop)
  }
  const onCancel = () => finish()

  window.addEventListener('pointermove', onMove)
  window.addEventListener('pointerup', onUp)
  window.addEventListener('pointercancel', onCancel)
}
