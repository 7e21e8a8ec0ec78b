/// The card stack view over the board, in builds that offer it: the stack of the list order and the
/// open editors in the middle of it.
import { useRef, useState, type ReactNode } from 'react'
import type { ItemObject } from '../../data/api'
import { EXP_H, EXP_W, SEARCH_GAP } from './boardConstants'
import type { Rect } from './boardGeometry'
import type { ListSort } from './listOrder'
import { TaskCardStackView } from './TaskCardStackView'

interface BoardStackAreaProps {
  order: readonly ItemObject[]
  sort: ListSort
  editorIds: readonly number[]
  searchWidth: number
  listActive: boolean
  openEditor(id: number): void
  closeAllEditors(): void
  /// Draws the editor of the card in the given frame (screen pixels, zoom 1).
  editor(id: number, rect: Rect): ReactNode
}

export function BoardStackArea(props: BoardStackAreaProps) {
  const { order } = props
  const areaRef = useRef<HTMLDivElement>(null)
  // The centre is kept by id with its last index, for when its card leaves the order.
  const [centre, setCentre] = useState<{ id: number | null; index: number }>({ id: null, index: 0 })
  const centreId = order.some((item) => item.id === centre.id) ? centre.id : (order[Math.min(centre.index, order.length - 1)]?.id ?? null)
  const area = areaRef.current
  const frame = (): Rect => ({
    x: Math.max(8, ((area?.clientWidth ?? 0) - EXP_W - SEARCH_GAP - props.searchWidth) / 2),
    y: Math.max(8, ((area?.clientHeight ?? 0) - EXP_H) / 2),
    w: EXP_W,
    h: EXP_H,
  })
  return (
    <div ref={areaRef} className="board-stack-area" style={{ position: 'absolute', inset: 0 }}>
      <TaskCardStackView
        items={order}
        timeField={props.sort === 'updated' ? 'updated' : 'created'}
        centerId={centreId}
        onCenterChange={(id, index) => setCentre({ id, index })}
        onOpenItem={(item) => props.openEditor(item.id)}
        onBackgroundPointerDown={() => {
          if (!props.listActive) props.closeAllEditors()
        }}
        keyboardDisabled={props.editorIds.length > 0}
      />
      <div className="board-stack-editors">{props.editorIds.map((id) => props.editor(id, frame()))}</div>
    </div>
  )
}
