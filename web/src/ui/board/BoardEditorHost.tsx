/// The board's one door to the card editor: the board hands it the open card, its frame and the
/// board's callbacks; the editor behind it owns the editing.
import type { ItemInput, ItemObject } from '../../data/api'
import type { Point, Rect } from './boardGeometry'

export interface BoardEditorHostProps {
  item: ItemObject
  /// x, y in canvas units; w, h in screen pixels.
  rect: Rect
  isFresh: boolean
  zoom: number
  accent: string
  resizable: boolean
  fullscreen: boolean
  onPatchItem(id: number, patch: ItemInput): Promise<unknown>
  onDateBlur(item: ItemObject, field: 'due_date', value: string): unknown
  onDeleteItem(item: ItemObject, anchor?: Point): Promise<boolean>
  onFrameMove(id: number, x: number, y: number): void
  onFrameResize(id: number, w: number, h: number): void
  onResizeEnd(id: number): void
  onBringToFront(id: number): void
  onClose(id: number, discard: boolean): void
  registerClose(id: number, close: () => void): void
  unregisterClose(id: number): void
  registerCommit(id: number, commit: () => Promise<unknown>): void
  unregisterCommit(id: number): void
  onExitFullscreen(): void
  onLiveContent(id: number, content: string): void
}

/// FIXME: A stand-in until the card editor lands: the frame at its place and size, the title and a
/// close button, so the board's opening and closing work end to end.
export function BoardEditorHost({ item, rect, zoom, accent, onClose, onBringToFront }: BoardEditorHostProps) {
  return (
    <div
      className={`board-card-editor ${item.kind}`}
      data-item-id={item.id}
      style={{
        position: 'absolute',
        left: rect.x,
        top: rect.y,
        width: rect.w,
        height: rect.h,
        transform: `scale(${1 / zoom})`,
        transformOrigin: '0 0',
        ['--board-accent' as string]: accent,
      }}
      onPointerDown={() => onBringToFront(item.id)}
    >
      <div className="task-detail-title">{item.title}</div>
      <button type="button" title="닫기" onClick={() => onClose(item.id, false)}>
        닫기
      </button>
    </div>
  )
}
