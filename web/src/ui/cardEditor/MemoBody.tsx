/// A memo's body in the card editor: the note editor with image uploads and saved-term highlights,
/// and chips for saved search cards whose keyword left the text.
import type { DragEvent, MouseEvent, RefObject } from 'react'
import type { SearchCardObject } from '../../data/api'
import { isSupportedImage } from '../../data/attachments/attachmentNames'
import { deleteAttachmentIfUnreferenced } from '../../data/attachments/attachmentRemoval'
import { MarkdownEditor, type MarkdownEditorHandle } from '../editor/MarkdownEditor'
import { termCandidates } from '../editor/savedTermHighlight'
import { SavedTermPopover, type PopoverPlace } from './SavedTermPopover'

export interface MemoBodyProps {
  itemId: number
  content: string
  onContentChange(text: string): void
  editor: RefObject<MarkdownEditorHandle | null>
  onImageFiles(files: File[]): void
  livePreview: boolean
  searchCards: SearchCardObject[]
  popover: PopoverPlace | null
  onPopover(place: PopoverPlace | null): void
  /// The editor's frame and its size: the popover is placed in the frame's own units.
  frame: RefObject<HTMLElement | null>
  size: { w: number; h: number }
  onManualSearch?: (pos: number) => void
  /// The editor asks for the selection menu at a screen point.
  onContextMenu?: (point: { x: number; y: number }) => void
}

const isImageFile = (file: File) => isSupportedImage(file.type)

function keywordLeftText(card: SearchCardObject, content: string): boolean {
  const text = content.toLowerCase()
  return !termCandidates(card.keyword).some((candidate) => text.includes(candidate.toLowerCase()))
}

export function MemoBody(props: MemoBodyProps) {
  const { itemId, content, searchCards, popover, onPopover, frame, size } = props

  const placeBeside = (card: SearchCardObject, anchor: Element) => {
    const box = anchor.getBoundingClientRect()
    const origin = frame.current?.getBoundingClientRect() ?? new DOMRect()
    onPopover({
      card,
      left: Math.max(8, Math.min(box.left - origin.left, size.w - 248)),
      top: Math.min(box.bottom - origin.top + 6, size.h - 150),
    })
  }

  const onBodyClick = (event: MouseEvent<HTMLDivElement>) => {
    const mark = (event.target as Element).closest('mark.saved-term')
    const card = mark && searchCards.find((candidate) => String(candidate.id) === mark.getAttribute('data-card-id'))
    if (mark && card) placeBeside(card, mark)
    else if (popover) onPopover(null)
  }

  const acceptFiles = (event: DragEvent) => {
    if (!event.dataTransfer.types.includes('Files')) return
    event.preventDefault()
    event.stopPropagation()
  }

  const terms = searchCards.map((card) => ({ keyword: card.keyword, id: card.id }))
  const chips = searchCards.filter((card) => keywordLeftText(card, content))

  return (
    <div className="board-editor-memo" onDragOver={acceptFiles}>
      <MarkdownEditor
        ref={props.editor}
        value={content}
        onChange={props.onContentChange}
        onImageFiles={props.onImageFiles}
        isImageFile={isImageFile}
        onImageDelete={(address, text) =>
          void deleteAttachmentIfUnreferenced(address, { excludeItemId: itemId, currentText: text }).catch((error: unknown) =>
            console.error('[attachments] 파일 삭제 실패:', error),
          )
        }
        highlightTerms={terms}
        onClick={onBodyClick}
        onSearchTrigger={props.onManualSearch}
        onContextMenu={props.onContextMenu}
        livePreview={props.livePreview}
        placeholder="메모 내용..."
        className="task-detail-content md-live"
      />
      {chips.length > 0 && (
        <div className="saved-term-chips">
          {chips.map((card) => (
            <button key={card.id} type="button" className="saved-term-chip" onClick={(event) => placeBeside(card, event.currentTarget)}>
              {card.keyword}
            </button>
          ))}
        </div>
      )}
      {popover && <SavedTermPopover place={popover} />}
    </div>
  )
}
