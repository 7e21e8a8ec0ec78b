/// The dialog both link pickers share: folders on the left, the chosen folder's eligible cards on the
/// right; picking a card closes it with that card. Escape, the close button and a press beside the
/// box close it without a choice.
import { CheckSquare, ChevronLeft, FileText, Folder, Loader2 } from 'lucide-react'
import { useEffect, useRef, useState, type ReactNode } from 'react'
import { api, type ItemObject } from '../../data/api'
import { DialogHeader } from '../kit/DialogHeader'
import { cardSnippet, type FolderRow, type PickerFolder } from './linkPicker'

export interface LinkPickerDialogProps {
  title: string
  icon: ReactNode
  rows: FolderRow[]
  /// The folder chosen when the dialog opens, or none.
  initialFolderId: number | null
  folderColors: ReadonlyMap<number, string>
  noFolders: string
  noCards: string
  /// The cards of the chosen folder that may be picked.
  eligible(items: ItemObject[]): ItemObject[]
  onSelect(card: ItemObject): void
  onClose(): void
}

type Cards = { state: 'loading' } | { state: 'failed'; error: string } | { state: 'loaded'; items: ItemObject[] }

export function LinkPickerDialog(props: LinkPickerDialogProps) {
  const { rows, onClose } = props
  const [chosen, setChosen] = useState<number | null>(props.initialFolderId)
  const [cards, setCards] = useState<Cards>({ state: 'loading' })
  const box = useRef<HTMLDivElement>(null)

  useEffect(() => box.current?.focus(), [])
  useEffect(() => {
    if (chosen === null) return
    // The answer of a folder chosen earlier is dropped.
    let current = true
    setCards({ state: 'loading' })
    api.getProjectItems(chosen).then(
      ({ items }) => current && setCards({ state: 'loaded', items }),
      (error: unknown) => current && setCards({ state: 'failed', error: error instanceof Error ? error.message : String(error) }),
    )
    return () => {
      current = false
    }
  }, [chosen])

  const cardColumn = () => {
    if (chosen === null) {
      return (
        <div className="cross-link-empty">
          <ChevronLeft size={14} /> 왼쪽에서 폴더를 선택하세요
        </div>
      )
    }
    if (cards.state === 'loading') {
      return (
        <div className="cross-link-empty">
          <Loader2 size={14} className="spin" /> 불러오는 중...
        </div>
      )
    }
    if (cards.state === 'failed') return <div className="cross-link-empty">{cards.error}</div>
    const eligible = props.eligible(cards.items)
    if (eligible.length === 0) return <div className="cross-link-empty">{props.noCards}</div>
    return eligible.map((item) => {
      const snippet = cardSnippet(item.content)
      return (
        <button key={item.id} type="button" className="cross-link-item" onClick={() => props.onSelect(item)}>
          <span className="cross-link-item-icon">{item.kind === 'todo' ? <CheckSquare size={13} /> : <FileText size={13} />}</span>
          <span className="cross-link-item-title">{item.title || '(제목 없음)'}</span>
          {snippet && <span className="cross-link-item-snippet">{snippet}</span>}
        </button>
      )
    })
  }

  return (
    <div
      className="task-modal-overlay"
      onPointerDown={(event) => {
        event.stopPropagation()
        if (event.target === event.currentTarget) onClose()
      }}
    >
      <div
        ref={box}
        className="task-modal cross-link-modal"
        role="dialog"
        aria-label={props.title}
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key !== 'Escape') return
          event.stopPropagation()
          event.nativeEvent.stopImmediatePropagation()
          onClose()
        }}
      >
        <DialogHeader icon={props.icon} title={props.title} onClose={onClose} />
        <div className="cross-link-body">
          <div className="cross-link-folders">
            {rows.length === 0 ? (
              <div className="cross-link-empty">{props.noFolders}</div>
            ) : (
              rows.map(({ folder, depth }) => (
                <FolderButton key={folder.id} folder={folder} depth={depth} color={props.folderColors.get(folder.id)} active={folder.id === chosen} onChoose={setChosen} />
              ))
            )}
          </div>
          <div className="cross-link-items">{cardColumn()}</div>
        </div>
      </div>
    </div>
  )
}

function FolderButton(props: { folder: PickerFolder; depth: number; color: string | undefined; active: boolean; onChoose(id: number): void }) {
  const { folder } = props
  return (
    <button
      type="button"
      className={props.active ? 'cross-link-folder active' : 'cross-link-folder'}
      style={{ paddingLeft: 10 + 14 * props.depth }}
      onClick={() => props.onChoose(folder.id)}
    >
      <Folder size={13} style={{ color: props.color }} />
      <span className="cross-link-folder-name">{folder.name}</span>
      {folder.item_count > 0 && <span className="cross-link-folder-count">{folder.item_count}</span>}
    </button>
  )
}
