/// The phone's card editor: one memo (view or edit, with images and AI actions) or todo (checklist
/// and due date) full screen, saved on its own, with favourite, copy, hide, delete and gallery saving.
import { Check, Copy, Eye, FileText, ImagePlus, ListTodo, LoaderCircle, MoreVertical, Pencil, Sparkles, Star, Trash2 } from 'lucide-react'
import { useEffect, useRef, useState, type ClipboardEvent, type DragEvent, type MouseEvent } from 'react'
import { api } from '../data/api'
import { isSupportedImage } from '../data/attachments/attachmentNames'
import { MAX_DISPLAY_WIDTH } from '../data/attachments/imageProcessing'
import { noteImageFileName } from '../data/attachments/exportNames'
import { preserveBlankLines } from '../data/textHelpers'
import { isInboxFolder } from '../data/todos/todoOps'
import { hideLinkedCards } from '../data/boardGraph'
import { nextFrame, renderNoteArea } from '../ui/cardEditor/noteSnapshot'
import { useImageUploads } from '../ui/cardEditor/useImageUploads'
import { EmojiText } from '../ui/emoji/EmojiText'
import { captureElementPng } from '../ui/imageExport/captureElementPng'
import { canSaveToGallery, galleryFileName, saveImageToGallery } from '../ui/imageExport/gallery'
import { blobToBase64, fetchImageBlob } from '../ui/imageExport/saveImageFile'
import { copyPlainText } from '../ui/kit/copyText'
import { Markdown } from '../ui/markdown/Markdown'
import { accentStyle } from './accentStyle'
import { insertTabOnKey } from './insertTabOnKey'
import { MobileChecklist } from './MobileChecklist'
import { MobileHeader } from './MobileHeader'
import { useNoteAi } from './useNoteAi'
import { useNoteDraft } from './useNoteDraft'

export interface NoteDetailScreenProps {
  itemId: number
  accent: string | undefined
  fresh: boolean
  onBack(): void
  onOpenItem(itemId: number): void
  onError(error: unknown): void
}

const FLASH_MS = 1500

const imagesOf = (files: FileList | null | undefined): File[] => Array.from(files ?? []).filter((file) => isSupportedImage(file.type))

export function NoteDetailScreen({ itemId, accent, fresh, onBack, onOpenItem, onError }: NoteDetailScreenProps) {
  const note = useNoteDraft({ itemId, fresh, onBack, onError })
  const { card, draft } = note
  const [editing, setEditing] = useState(fresh)
  const [menuOpen, setMenuOpen] = useState(false)
  const [copied, setCopied] = useState(false)
  const [toast, setToast] = useState(false)
  const [shooting, setShooting] = useState(false)
  const [imageSheet, setImageSheet] = useState<{ src: string; original: string | null } | null>(null)
  const bodyRef = useRef<HTMLTextAreaElement>(null)
  const fileRef = useRef<HTMLInputElement>(null)
  const timers = useRef<ReturnType<typeof setTimeout>[]>([])
  useEffect(() => () => timers.current.forEach(clearTimeout), [])
  const flash = (set: (on: boolean) => void) => {
    set(true)
    timers.current.push(setTimeout(() => set(false), FLASH_MS))
  }

  // The placeholder of an upload goes where the body's selection is.
  const textCursor = useRef({
    insertAtCursor(text: string) {
      const area = bodyRef.current
      const content = noteRef.current.draft.content
      const start = area?.selectionStart ?? content.length
      const end = area?.selectionEnd ?? content.length
      noteRef.current.setDraft({ content: content.slice(0, start) + text + content.slice(end) })
    },
  })
  const noteRef = useRef(note)
  noteRef.current = note
  const uploads = useImageUploads({
    itemId,
    editor: textCursor,
    maxWidth: MAX_DISPLAY_WIDTH,
    content: () => noteRef.current.draft.content,
    setContent: (content) => noteRef.current.setDraft({ content }),
    showError: onError,
  })

  const ai = useNoteAi({
    card: () => noteRef.current.card,
    title: () => noteRef.current.draft.title,
    content: () => noteRef.current.draft.content,
    applyOrganized(title, content) {
      noteRef.current.setDraft({ title, content })
      void noteRef.current.save(content)
    },
    openItem: onOpenItem,
    onError,
  })

  // The inbox's todos keep their detail as free text, as the todo panel writes it; until the folder
  // is known neither form is shown, so a detail is never parsed into entries.
  const [inbox, setInbox] = useState<boolean | null>(null)
  const folderId = note.card?.project_id
  useEffect(() => {
    if (folderId === undefined) return
    let live = true
    isInboxFolder(folderId).then((found) => live && setInbox(found), onError)
    return () => {
      live = false
    }
  }, [folderId])

  const color = note.color ?? accent
  if (!card) {
    return (
      <div className="mobile-screen" style={accentStyle(color)}>
        <MobileHeader title="항목" accent onBack={onBack} />
        <p className="mobile-empty">항목을 찾을 수 없습니다</p>
      </div>
    )
  }

  const isTodo = card.kind === 'todo'
  const checklist = isTodo && inbox === false
  const hasContent = draft.content.trim() !== ''
  const gallery = canSaveToGallery()

  const toggleFavorite = async () => {
    try {
      note.keepCard(await api.updateProjectItem(card.id, { favorite: !card.favorite }))
    } catch (error) {
      onError(error)
    }
  }

  const copy = async () => {
    try {
      await copyPlainText(draft.content)
      flash(setCopied)
    } catch (error) {
      onError(error)
    }
  }

  // Hiding takes along every card the links lead to from this one.
  const toggleHidden = async () => {
    setMenuOpen(false)
    const hidden = !card.hidden
    try {
      note.keepCard(await api.updateProjectItem(card.id, { hidden }))
      const { items, deps } = await api.getProjectItems(card.project_id)
      await hideLinkedCards(card.id, hidden, items, deps, (id, fields) => api.updateProjectItem(id, fields))
    } catch (error) {
      onError(error)
    }
  }

  const remove = async () => {
    setMenuOpen(false)
    if (!window.confirm('이 항목을 삭제할까요?')) return
    note.markDeleting(true)
    try {
      await api.deleteProjectItem(card.id)
      onBack()
    } catch (error) {
      note.markDeleting(false)
      onError(error)
    }
  }

  const saveShot = async () => {
    setMenuOpen(false)
    setShooting(true)
    const area = renderNoteArea('note-shot-area', draft.title.trim(), draft.content)
    try {
      await nextFrame()
      const png = await captureElementPng(area)
      await saveImageToGallery(await blobToBase64(png), noteImageFileName(draft.title.trim()))
      flash(setToast)
    } catch (error) {
      onError(error)
    } finally {
      area.remove()
      setShooting(false)
    }
  }

  const saveAttachment = async () => {
    const image = imageSheet
    setImageSheet(null)
    if (!image) return
    try {
      const blob = await fetchImageBlob(image.src, image.original)
      await saveImageToGallery(await blobToBase64(blob), await galleryFileName(image.original || image.src))
      flash(setToast)
    } catch (error) {
      onError(error)
    }
  }

  const onViewContextMenu = (event: MouseEvent) => {
    const target = event.target as HTMLElement
    if (!gallery || !(target instanceof HTMLImageElement) || !target.classList.contains('md-attachment')) return
    event.preventDefault()
    setImageSheet({ src: target.currentSrc || target.src, original: target.dataset.original ?? null })
  }

  const onPaste = (event: ClipboardEvent) => {
    const images = imagesOf(event.clipboardData?.files)
    if (images.length === 0) return
    event.preventDefault()
    uploads.upload(images)
  }
  const onDrop = (event: DragEvent) => {
    const images = imagesOf(event.dataTransfer?.files)
    if (images.length === 0) return
    event.preventDefault()
    uploads.upload(images)
  }
  const onDragOver = (event: DragEvent) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault()
  }

  const actions = (
    <>
      <button
        type="button"
        className={card.favorite ? 'mobile-fav-on' : undefined}
        title={card.favorite ? '즐겨찾기 해제' : '즐겨찾기 추가'}
        aria-label={card.favorite ? '즐겨찾기 해제' : '즐겨찾기 추가'}
        onClick={() => void toggleFavorite()}
      >
        <Star size={20} />
      </button>
      {hasContent && (
        <button type="button" title="내용을 클립보드로 복사" aria-label="내용을 클립보드로 복사" onClick={() => void copy()}>
          {copied ? <Check size={20} className="mobile-done-icon" /> : <Copy size={20} />}
        </button>
      )}
      {!isTodo && editing && (
        <button type="button" title="사진 첨부" aria-label="사진 첨부" onClick={() => fileRef.current?.click()}>
          <ImagePlus size={20} />
        </button>
      )}
      {!isTodo && (
        <button type="button" title={editing ? '보기' : '편집'} aria-label={editing ? '보기' : '편집'} onClick={() => setEditing(!editing)}>
          {editing ? <FileText size={20} /> : <Pencil size={20} />}
        </button>
      )}
      <button type="button" title="더보기" aria-label="더보기" onClick={() => setMenuOpen(!menuOpen)}>
        <MoreVertical size={20} />
      </button>
    </>
  )

  const saveButton = (
    <button type="button" className="mobile-save" disabled={note.saving || !note.dirty} onClick={() => void note.save()}>
      {note.saving ? '저장 중...' : note.dirty ? '저장' : '저장됨'}
    </button>
  )

  return (
    <div className="mobile-screen" style={accentStyle(color)}>
      <MobileHeader title={isTodo ? '할일' : '메모'} titleColor={color} accent onBack={() => void note.back()} actions={actions} />
      {menuOpen && (
        <>
          <div className="mobile-menu-backdrop" onClick={() => setMenuOpen(false)} />
          <div className="mobile-header-menu" role="menu">
            <button type="button" role="menuitem" onClick={() => void toggleHidden()}>
              <Eye size={16} /> {card.hidden ? '숨김 해제' : '숨김'}
            </button>
            {gallery && !isTodo && !editing && hasContent && (
              <button type="button" role="menuitem" disabled={shooting} onClick={() => void saveShot()}>
                <ImagePlus size={16} /> 이미지로 저장
              </button>
            )}
            <button type="button" role="menuitem" className="mobile-danger" onClick={() => void remove()}>
              <Trash2 size={16} /> 삭제
            </button>
          </div>
        </>
      )}
      {isTodo ? (
        <div className="mobile-detail todo">
          <input value={draft.title} placeholder="제목" aria-label="제목" onChange={(event) => note.setDraft({ title: event.target.value })} />
          <label>
            마감
            <input type="date" value={draft.due} onChange={(event) => note.setDraft({ due: event.target.value })} />
          </label>
          {checklist && (
            <MobileChecklist
              entries={note.entries}
              addText={draft.addText}
              autoFocus={fresh}
              onAddText={(addText) => note.setDraft({ addText })}
              onAdd={() => void note.addEntry()}
              onEntries={(entries) => void note.setEntries(entries)}
            />
          )}
          {inbox && (
            <textarea
              value={draft.content}
              placeholder="상세내용"
              aria-label="상세내용"
              onChange={(event) => note.setDraft({ content: event.target.value })}
            />
          )}
          {saveButton}
        </div>
      ) : editing ? (
        <div className="mobile-detail memo">
          <input
            autoFocus={fresh}
            value={draft.title}
            placeholder="제목"
            aria-label="제목"
            onChange={(event) => note.setDraft({ title: event.target.value })}
          />
          <textarea
            ref={bodyRef}
            value={draft.content}
            placeholder="내용 (마크다운 지원)"
            aria-label="내용"
            onChange={(event) => note.setDraft({ content: event.target.value })}
            onKeyDown={(event) => insertTabOnKey(event, (content) => note.setDraft({ content }))}
            onPaste={onPaste}
            onDrop={onDrop}
            onDragOver={onDragOver}
          />
          {saveButton}
        </div>
      ) : (
        <div className="mobile-detail memo" onContextMenu={onViewContextMenu}>
          <h2>
            <EmojiText text={draft.title || '(제목 없음)'} />
          </h2>
          {hasContent && (
            <div className="mobile-note-ai-actions">
              <button type="button" className="soft-btn" onClick={ai.generateTodos}>
                <ListTodo size={16} /> 할일 생성
              </button>
              <button type="button" className="soft-btn mobile-organize" disabled={ai.organizing} onClick={ai.startOrganize}>
                {ai.organizing ? <LoaderCircle size={16} className="mobile-spin" /> : <Sparkles size={16} />} AI 정리
              </button>
            </div>
          )}
          {hasContent ? (
            <Markdown text={preserveBlankLines(draft.content)} />
          ) : (
            <p className="mobile-empty">내용이 없습니다. 연필 아이콘으로 편집하세요.</p>
          )}
        </div>
      )}
      <input
        ref={fileRef}
        type="file"
        accept="image/*"
        multiple
        hidden
        onChange={(event) => {
          uploads.upload(imagesOf(event.target.files))
          event.target.value = ''
        }}
      />
      {imageSheet && (
        <>
          <div className="mobile-menu-backdrop" onClick={() => setImageSheet(null)} />
          <div className="mobile-action-sheet" role="dialog" aria-label="이미지">
            <div>이미지</div>
            <button type="button" onClick={() => void saveAttachment()}>
              갤러리에 저장
            </button>
          </div>
        </>
      )}
      {toast && <div className="mobile-saved-toast">갤러리에 저장됨</div>}
      {ai.elements}
    </div>
  )
}
