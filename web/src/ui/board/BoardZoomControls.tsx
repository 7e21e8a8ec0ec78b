/// The zoom buttons in the board's corner.
import { Minus, Plus } from 'lucide-react'

export function BoardZoomControls({ zoom, onZoom }: { zoom: number; onZoom(next: number): void }) {
  return (
    <div className="board-zoom-controls" style={{ position: 'absolute' }}>
      <button type="button" title="축소" onClick={() => onZoom(zoom - 0.1)}>
        <Minus size={13} />
      </button>
      <button type="button" className="board-zoom-label" title="100%로 재설정" onClick={() => onZoom(1)}>
        {Math.round(zoom * 100)}%
      </button>
      <button type="button" title="확대" onClick={() => onZoom(zoom + 0.1)}>
        <Plus size={13} />
      </button>
    </div>
  )
}
