import { Folder, FolderOpen, FolderPlus, Trash2 } from 'lucide-react'
import type { CSSProperties, MouseEvent, ReactNode } from 'react'
import type { ProjectObject } from '../../data/api'
import { EmojiText } from '../emoji/EmojiText'
import type { FolderDrag } from './useFolderDrag'

export interface FolderRowProps {
  folder: ProjectObject
  depth: number
  color: string
  active: boolean
  selected: boolean
  hasChildren: boolean
  collapsed: boolean
  cardDropOver: boolean
  drag: FolderDrag<ProjectObject>
  onClick(): void
  onContextMenu(event: MouseEvent): void
  onAddSub(): void
  onDelete(): void
  /// The children's list, drawn below the row.
  children?: ReactNode
}

const stop = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation()
  action()
}

/// One folder of the tree, with its children's list when it has any.
export function FolderRow(props: FolderRowProps) {
  const { folder, depth, color, active, drag } = props
  const nest = drag.nestTarget === folder.id
  const line = !nest && drag.dropLine?.id === folder.id ? drag.dropLine.where : null
  const states = [
    props.selected && 'selected',
    !active && 'inactive',
    drag.draggedId === folder.id && 'dragging',
    line === 'before' && 'drag-over',
    line === 'after' && 'drag-over-after',
    nest && 'nest-target',
    props.cardDropOver && 'card-drop-over',
  ].filter(Boolean)
  const style = { '--nest-color': nest ? color : undefined, paddingLeft: depth > 0 ? 10 + 16 * depth : undefined } as CSSProperties
  const Icon = props.hasChildren && !props.collapsed ? FolderOpen : Folder
  return (
    <>
      <div
        className={['task-project-row', ...states].join(' ')}
        data-project-id={folder.id}
        style={style}
        onClick={props.onClick}
        onContextMenu={props.onContextMenu}
        {...drag.rowHandlers(folder, active)}
      >
        <Icon size={14} color={color} fill={color} fillOpacity={0.25} />
        <span className="task-project-name" style={{ color }}>
          <EmojiText text={folder.name} />
        </span>
        {folder.item_count > 0 && <span className="task-project-count">{folder.item_count}</span>}
        {active && (
          <button type="button" className="task-project-add-sub" title="하위 폴더 추가" aria-label="하위 폴더 추가" onClick={stop(props.onAddSub)}>
            <FolderPlus size={13} />
          </button>
        )}
        <button
          type="button"
          className="task-project-delete"
          title="폴더 삭제 (하위 폴더·메모·할 일 전부 삭제, 복구 불가)"
          aria-label="폴더 삭제"
          onClick={stop(props.onDelete)}
        >
          <Trash2 size={13} />
        </button>
      </div>
      {props.hasChildren && (
        <div className={`task-subfolder-collapse${props.collapsed ? ' collapsed' : ''}`}>
          <div className="task-subfolder-list" style={{ '--tree-x': `${17 + 16 * depth}px` } as CSSProperties}>
            {props.children}
          </div>
        </div>
      )}
    </>
  )
}
