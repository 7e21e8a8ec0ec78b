/// The dialog in which the user picks up to five of their cards and folders as the conversation's
/// references: the folder tree on the left, the opened folder's cards on the right. On the phone the
/// two lists are collapsible sections, one above the other unless the screen is wide.
import { CheckSquare, ChevronRight, FileText, Folder, Loader2, Paperclip, Square, SquareCheck } from 'lucide-react'
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react'
import { MAX_ATTACHMENTS, type AttachedRef } from '../../ai/chat/chatAttachments'
import { api, type ItemObject, type ProjectObject } from '../../data/api'
import { IS_MOBILE } from '../../data/runtime'
import { DialogHeader } from '../kit/DialogHeader'
import { cardSnippet, folderRows } from '../linkModals/linkPicker'

export interface ChatContextPickerProps {
  initial: AttachedRef[]
  onConfirm: (refs: AttachedRef[]) => void
  onClose: () => void
}

const errorText = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure))

const WIDE_SCREEN_PX = 600

function useWideScreen(): boolean {
  const [wide, setWide] = useState(() => window.innerWidth >= WIDE_SCREEN_PX)
  useEffect(() => {
    const measure = () => setWide(window.innerWidth >= WIDE_SCREEN_PX)
    window.addEventListener('resize', measure)
    return () => window.removeEventListener('resize', measure)
  }, [])
  return wide
}

interface SectionProps {
  title: string
  open: boolean
  onToggle(): void
  children: ReactNode
}

function PickerSection({ title, open, onToggle, children }: SectionProps) {
  return (
    <div className={open ? 'chat-ctx-card open' : 'chat-ctx-card'}>
      <button type="button" className="chat-ctx-section-head" aria-expanded={open} onClick={onToggle}>
        <ChevronRight size={14} className="chat-ctx-chevron" />
        {title}
      </button>
      {open && children}
    </div>
  )
}

export function ChatContextPicker({ initial, onConfirm, onClose }: ChatContextPickerProps) {
  const [selected, setSelected] = useState<AttachedRef[]>(initial)
  const [folders, setFolders] = useState<ProjectObject[] | null>(null)
  const [folderError, setFolderError] = useState<string | null>(null)
  const [openFolder, setOpenFolder] = useState<ProjectObject | null>(null)
  const [items, setItems] = useState<ItemObject[] | null>(null)
  const [itemError, setItemError] = useState<string | null>(null)
  const dialog = useRef<HTMLDivElement>(null)
  const wide = useWideScreen()
  const [foldersOpen, setFoldersOpen] = useState(true)
  const [itemsOpen, setItemsOpen] = useState(false)

  useEffect(() => dialog.current?.focus(), [])
  useEffect(() => {
    let live = true
    api.getProjects().then(
      ({ projects }) => live && setFolders(projects),
      (failure: unknown) => live && setFolderError(errorText(failure)),
    )
    return () => {
      live = false
    }
  }, [])
  useEffect(() => {
    if (!openFolder) return
    let live = true
    setItems(null)
    setItemError(null)
    api.getProjectItems(openFolder.id).then(
      ({ items }) => live && setItems(items.filter((item) => !item.hidden)),
      (failure: unknown) => live && setItemError(errorText(failure)),
    )
    return () => {
      live = false
    }
  }, [openFolder])

  const tree = useMemo(() => folderRows(folders ?? []), [folders])
  const isSelected = (type: AttachedRef['type'], id: number) => selected.some((ref) => ref.type === type && ref.id === id)
  const full = selected.length >= MAX_ATTACHMENTS
  const toggle = (ref: AttachedRef) => {
    if (isSelected(ref.type, ref.id)) setSelected((now) => now.filter((entry) => !(entry.type === ref.type && entry.id === ref.id)))
    else if (!full) setSelected((now) => [...now, ref])
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return
    event.stopPropagation()
    onClose()
  }
  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }
  const chooseFolder = (folder: ProjectObject) => {
    setOpenFolder(folder)
    if (wide) return
    setFoldersOpen(false)
    setItemsOpen(true)
  }

  const folderList = (
    <div className="cross-link-folders">
      {folderError ? (
        <div className="cross-link-empty">{folderError}</div>
      ) : folders === null ? (
        <div className="cross-link-empty">
          <Loader2 size={14} className="spin" /> 불러오는 중...
        </div>
      ) : tree.length === 0 ? (
        <div className="cross-link-empty">폴더가 없습니다</div>
      ) : (
        tree.map(({ folder, depth }) => {
          const checked = isSelected('folder', folder.id)
          const disabled = !checked && full
          return (
            <div
              key={folder.id}
              className={openFolder?.id === folder.id ? 'cross-link-folder active' : 'cross-link-folder'}
              style={{ paddingLeft: 10 + depth * 14 }}
            >
              <button
                type="button"
                className={`chat-ctx-check${checked ? ' checked' : ''}${disabled ? ' disabled' : ''}`}
                title={checked ? '폴더 첨부 해제' : '폴더 첨부 (하위 폴더 포함)'}
                aria-label={checked ? '폴더 첨부 해제' : '폴더 첨부 (하위 폴더 포함)'}
                aria-pressed={checked}
                disabled={disabled}
                onClick={() => toggle({ type: 'folder', id: folder.id, title: folder.name })}
              >
                {checked ? <SquareCheck size={14} /> : <Square size={14} />}
              </button>
              <button type="button" className="cross-link-folder-name" onClick={() => chooseFolder(folder)}>
                <Folder size={13} style={{ color: folder.color ?? undefined }} />
                <span>{folder.name}</span>
                {folder.item_count > 0 && <span className="cross-link-folder-count">{folder.item_count}</span>}
              </button>
            </div>
          )
        })
      )}
    </div>
  )
  const itemList = (
    <div className="cross-link-items">
      {!openFolder ? (
        <div className="cross-link-empty">{IS_MOBILE && !wide ? '위에서 폴더를 선택하세요' : '왼쪽에서 폴더를 선택하세요'}</div>
      ) : itemError ? (
        <div className="cross-link-empty">{itemError}</div>
      ) : items === null ? (
        <div className="cross-link-empty">불러오는 중...</div>
      ) : items.length === 0 ? (
        <div className="cross-link-empty">이 폴더에 항목이 없습니다</div>
      ) : (
        items.map((item) => {
          const checked = isSelected('item', item.id)
          const disabled = !checked && full
          const kind = item.kind === 'todo' ? 'todo' : 'memo'
          const snippet = cardSnippet(item.content)
          return (
            <button
              key={item.id}
              type="button"
              className={`cross-link-item${disabled ? ' disabled' : ''}`}
              aria-pressed={checked}
              disabled={disabled}
              onClick={() => toggle({ type: 'item', id: item.id, title: item.title, kind })}
            >
              <span className={`chat-ctx-check${checked ? ' checked' : ''}${disabled ? ' disabled' : ''}`}>
                {checked ? <SquareCheck size={14} /> : <Square size={14} />}
              </span>
              <span className="cross-link-item-icon">{kind === 'todo' ? <CheckSquare size={13} /> : <FileText size={13} />}</span>
              <span className="cross-link-item-title">{item.title || '(제목 없음)'}</span>
              {snippet && <span className="cross-link-item-snippet">{snippet}</span>}
            </button>
          )
        })
      )}
    </div>
  )

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div ref={dialog} className="task-modal cross-link-modal chat-ctx-modal" role="dialog" aria-label="참조 첨부" tabIndex={-1} onKeyDown={onKeyDown}>
        <DialogHeader icon={<Paperclip size={16} />} title="참조 첨부" onClose={onClose} />
        {IS_MOBILE ? (
          <div className={wide ? 'chat-ctx-accordion chat-ctx-wide' : 'chat-ctx-accordion'}>
            <PickerSection title="폴더" open={wide || foldersOpen} onToggle={() => setFoldersOpen((open) => !open)}>
              {folderList}
            </PickerSection>
            <PickerSection title={openFolder ? `'${openFolder.name}' 메모` : '메모'} open={wide || itemsOpen} onToggle={() => setItemsOpen((open) => !open)}>
              {itemList}
            </PickerSection>
          </div>
        ) : (
          <div className="cross-link-body">
            {folderList}
            {itemList}
          </div>
        )}
        <div className="chat-ctx-footer">
          <span className="chat-ctx-count">
            {selected.length}/{MAX_ATTACHMENTS} 선택
          </span>
          <button type="button" onClick={onClose}>
            취소
          </button>
          <button type="button" className="chat-ctx-confirm" onClick={() => onConfirm(selected)}>
            확인
          </button>
        </div>
      </div>
    </div>
  )
}
