/// List mode's file list: one row per card in the list order, in the card's colour, with its star,
/// share badge and date; a click shows the card, a drag takes it to a sidebar folder, and the
/// separator on the right edge sets the list's width.
import { CheckSquare, StickyNote, Star } from 'lucide-react'
import { memo, useMemo, useRef, type CSSProperties } from 'react'
import { createPortal } from 'react-dom'
import type { ItemObject } from '../../data/api'
import { itemDisplayLabel } from '../../data/checklist'
import { FILE_LIST_WIDTH_SPEC } from '../panelWidth'
import { PanelResizer } from '../PanelResizer'
import { SharedBadge } from '../share/SharedBadge'
import { useRowWindow } from '../useRowWindow'
import { FILE_LIST_WIDTH_STEP } from './fileListWidth'
import { listTimeOf, type ListSort } from './listOrder'
import { overlayRoot } from './overlayRoot'
import { useFileRowDrag, type RowHandlers } from './useFileRowDrag'

/// A row's height with its date line, for drawing only the rows a scroll can reach soon.
const FILE_ROW_HEIGHT = 50

export interface BoardFileListProps {
  order: readonly ItemObject[]
  accentOf(id: number): string
  shownId: number | null
  sort: ListSort
  projectId: number
  style: CSSProperties
  width: number
  maxWidth: number
  onWidth(width: number, store: boolean): void
  onShow(id: number): void
  onToggleFavorite(item: ItemObject): void
  onDragHoverProject(folderId: number | null): void
  onDropOnProject(id: number, folderId: number): void
}

export function BoardFileList(props: BoardFileListProps) {
  const { order, accentOf, shownId, sort } = props
  const latest = useRef(props)
  latest.current = props
  const rowDrag = useFileRowDrag(() => ({ projectId: latest.current.projectId, onHover: latest.current.onDragHoverProject, onDrop: latest.current.onDropOnProject }))
  const ghostItem = rowDrag.ghost && order.find((item) => item.id === rowDrag.ghost!.id)
  const bodyRef = useRef<HTMLDivElement>(null)
  const rowWindow = useRowWindow(bodyRef, order.length, FILE_ROW_HEIGHT)
  // One stable set of callbacks for every row, so scrolling redraws only the rows that change.
  const actions = useMemo<RowActions>(
    () => ({
      show: (id) => latest.current.onShow(id),
      toggleFavorite: (item) => latest.current.onToggleFavorite(item),
      drag: rowDrag.handlers,
    }),
    [rowDrag.handlers],
  )

  return (
    <div className="board-file-list" style={props.style}>
      <div className="board-file-list-head">파일 목록</div>
      <div ref={bodyRef} className="board-file-list-body" onScroll={rowWindow.measure}>
        {order.slice(0, rowWindow.shown).map((item) => (
          <FileRow
            key={item.id}
            item={item}
            accent={accentOf(item.id)}
            active={item.id === shownId}
            dragging={item.id === rowDrag.draggingId}
            sort={sort}
            actions={actions}
          />
        ))}
      </div>
      <PanelResizer
        className="board-file-list-resizer"
        label="파일 목록 폭 조절"
        resizingClass="col-resizing"
        bounds={FILE_LIST_WIDTH_SPEC}
        step={FILE_LIST_WIDTH_STEP}
        width={props.width}
        max={props.maxWidth}
        onWidth={props.onWidth}
      />
      {rowDrag.ghost &&
        ghostItem &&
        createPortal(
          <div className="board-drag-ghost-layer" style={{ position: 'fixed', inset: 0, pointerEvents: 'none' }}>
            <div
              className="board-file-row board-drag-ghost"
              style={{ position: 'absolute', left: rowDrag.ghost.x, top: rowDrag.ghost.y, width: rowDrag.ghost.width, '--row-accent': accentOf(ghostItem.id) } as CSSProperties}
            >
              <FileRowBody item={ghostItem} sort={sort} />
            </div>
          </div>,
          overlayRoot(),
        )}
    </div>
  )
}

interface RowActions {
  show(id: number): void
  toggleFavorite(item: ItemObject): void
  drag: RowHandlers
}

interface FileRowProps {
  item: ItemObject
  accent: string
  active: boolean
  dragging: boolean
  sort: ListSort
  actions: RowActions
}

const FileRow = memo(function FileRow({ item, accent, active, dragging, sort, actions }: FileRowProps) {
  const { drag } = actions
  return (
    <div
      className={`board-file-row${active ? ' active' : ''}${dragging ? ' dragging' : ''}`}
      data-item-id={item.id}
      title={itemDisplayLabel(item)}
      style={{ '--row-accent': accent } as CSSProperties}
      onClick={() => actions.show(item.id)}
      onPointerDown={(event) => drag.onPointerDown(item.id, event)}
      onPointerMove={(event) => drag.onPointerMove(item.id, event)}
      onPointerUp={drag.onPointerUp}
      onPointerCancel={drag.onPointerCancel}
      onClickCapture={drag.onClickCapture}
    >
      <FileRowBody item={item} sort={sort} onToggleFavorite={actions.toggleFavorite} />
    </div>
  )
})

function FileRowBody({ item, sort, onToggleFavorite }: { item: ItemObject; sort: ListSort; onToggleFavorite?(item: ItemObject): void }) {
  return (
    <>
      <div className="board-file-row-title">
        {item.kind === 'todo' ? <CheckSquare size={13} /> : <StickyNote size={13} />}
        <span className="board-file-row-name">{itemDisplayLabel(item)}</span>
        <button
          type="button"
          className={`board-file-row-star${item.favorite ? ' on' : ''}`}
          title={item.favorite ? '즐겨찾기 해제' : '즐겨찾기 추가'}
          onPointerDown={(event) => event.stopPropagation()}
          onClick={(event) => {
            event.stopPropagation()
            onToggleFavorite?.(item)
          }}
        >
          <Star size={12} />
        </button>
        {item.uid && <SharedBadge uid={item.uid} variant="row" />}
      </div>
      <div className="board-file-row-date">{(listTimeOf(item, sort) ?? '').slice(0, 10)}</div>
    </>
  )
}
