/// One card's floating editor on the board: title, a memo's body or a todo's checklist, saved by
/// itself 800 ms after the last change and flushed when it closes or leaves the screen.
import { Loader2, Mic, Sparkles, Star, X } from 'lucide-react'
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from 'react'
import { api, type ItemBase, type ItemInput, type ItemObject, type SearchCardObject } from '../../data/api'
import { checklistPatch, parseChecklist } from '../../data/checklist'
import { createDraftSaver, type Draft, type DraftStored } from '../../data/draftSaver'
import { forgetFreshCard, rememberFreshCard } from '../../data/facade/freshCards'
import { shareSync } from '../../data/ports/shareSync'
import { joinTranscript } from '../../voice/joinTranscript'
import { syncPush } from '../../data/ports/syncPush'
import type { Point, Rect } from '../board/boardGeometry'
import type { MarkdownEditorHandle } from '../editor/MarkdownEditor'
import { ShareNoteModal } from '../share/ShareNoteModal'
import { SharedBadge } from '../share/SharedBadge'
import { useSettingsReload } from '../theme/useSettingsReload'
import { useLoadOnMount } from '../kit/useLoadOnMount'
import { EditorHeadMenu } from './EditorHeadMenu'
import { withoutPlaceholders } from './imagePlaceholders'
import { ChecklistEditor } from './ChecklistEditor'
import { addEntryOnTop, keyEntries, unkeyed, type KeyedEntry } from './checklistEdits'
import type { EditorAccess } from './editorAccess'
import { MemoBody } from './MemoBody'
import type { PopoverPlace } from './SavedTermPopover'
import { useDictation } from './useDictation'
import { useEditorActions, type EditorActionCallbacks } from './useEditorActions'
import { useFrameDrag } from './useFrameDrag'
import { useImageUploads } from './useImageUploads'
import { useTimedMessage } from './useTimedMessage'
import { useWheelIsolation } from './useWheelIsolation'

export const AUTOSAVE_DELAY_MS = 800
const DRAFT_FIELDS = ['title', 'content'] as const
export const CLOSE_SAVE_FAILED = '저장하지 못했습니다. 입력한 내용은 그대로 있으니 다시 닫아 저장해 보세요.'
export const STORED_CHANGE_WON = '다른 곳에서 이 카드가 바뀌어 그 내용을 불러왔습니다. 방금 입력한 내용은 저장되지 않았습니다.'
export const STORED_CHANGE_MERGED = '다른 곳에서 바뀐 내용을 불러왔습니다.'
const SHARE_NOTICE_MS = 2500

/// The editor's report of a share the dialog sent.
export function sharedNotice(recipients: number, skippedImages: number): string {
  return skippedImages > 0 ? `${recipients}명에게 공유했습니다 (이미지 ${skippedImages}개는 파일이 없어 제외)` : `${recipients}명에게 공유했습니다`
}

export interface BoardItemEditorProps {
  item: ItemObject
  /// x, y in canvas units; w, h in screen pixels.
  rect: Rect
  isFresh?: boolean
  zoom?: number
  accent?: string | null
  onPatchItem(id: number, patch: ItemInput): Promise<ItemObject | null>
  /// Stores the editor's title and content against the copy they started from.
  onSaveDraft(id: number, draft: Draft, base: ItemBase): Promise<DraftStored>
  onDateBlur?(item: ItemObject, field: 'due_date', value: string): void
  onDeleteItem?(item: ItemObject, anchor: Point): Promise<boolean>
  onFrameMove?(id: number, x: number, y: number): void
  onFrameResize?(id: number, w: number, h: number): void
  onResizeEnd?(id: number): void
  onBringToFront?(id: number): void
  onClose(id: number, discard?: boolean): void
  registerClose?(id: number, close: () => void): void
  unregisterClose?(id: number): void
  registerCommit?(id: number, commit: () => Promise<boolean>): void
  unregisterCommit?(id: number): void
  resizable?: boolean
  fullscreen?: boolean
  onExitFullscreen?(): void
  onLiveContent?(id: number, content: string): void
  onManualSearch?(id: number, cursor: number): void
  onGenerateTodo?: EditorActionCallbacks['onGenerateTodo']
  getLinkedMemos?: EditorActionCallbacks['getLinkedMemos']
  onCreateImageMemo?: EditorActionCallbacks['createMemo']
  onLinkImageMemo?: EditorActionCallbacks['linkMemo']
}

export function BoardItemEditor(props: BoardItemEditorProps) {
  const { item, rect, zoom = 1, accent, resizable = true, fullscreen = false } = props
  const id = item.id
  const isTodo = item.kind === 'todo'
  const latest = useRef(props)
  latest.current = props

  const [title, setTitle] = useState(item.title)
  const [content, setContent] = useState(item.content)
  const keyCounter = useRef({ next: 0 })
  const [entries, setEntries] = useState<KeyedEntry[]>(() => (isTodo ? keyEntries(parseChecklist(item.content), keyCounter.current) : []))
  const [addText, setAddText] = useState('')
  // What the user sees, readable at once by the saver and the close path between renders.
  const texts = useRef({ title: item.title, content: item.content, addText: '', entries })
  const completed = useRef(item.completed)
  const [error, showError] = useTimedMessage()
  const [notice, showNotice] = useTimedMessage()
  const [popover, setPopover] = useState<PopoverPlace | null>(null)
  const [livePreview, setLivePreview] = useState(true)
  const [sharing, setSharing] = useState(false)
  const [searchCards, setSearchCards] = useState<SearchCardObject[]>([])
  const editor = useRef<MarkdownEditorHandle>(null)
  const frame = useRef<HTMLDivElement>(null)
  const titleField = useRef<HTMLInputElement>(null)
  const ended = useRef<'closed' | 'discarded' | null>(null)

  const showContent = (next: string) => {
    texts.current.content = next
    setContent(next)
  }
  const showEntries = (next: KeyedEntry[]) => {
    texts.current.entries = next
    setEntries(next)
  }

  // Another writer's title or content, shown in place of ours.
  const adopt = (fields: Draft) => {
    if (fields.title !== undefined && fields.title !== texts.current.title) {
      texts.current.title = fields.title
      setTitle(fields.title)
    }
    if (fields.content !== undefined && fields.content !== texts.current.content) {
      showContent(fields.content)
      if (isTodo) showEntries(keyEntries(parseChecklist(fields.content), keyCounter.current))
    }
  }

  const uploads = useImageUploads({
    itemId: id,
    editor,
    content: () => texts.current.content,
    setContent: (next) => changeContent(next),
    showError: (message) => showError(message),
  })

  const dictation = useDictation({
    editor,
    appendPiece: (piece) => {
      if (ended.current !== 'discarded') changeContent(joinTranscript(texts.current.content, piece))
    },
    showError: (message) => showError(message),
    showNotice: (message) => showNotice(message),
  })

  const [saver] = useState(() =>
    createDraftSaver(item, {
      fields: DRAFT_FIELDS,
      delayMs: AUTOSAVE_DELAY_MS,
      current: () => ({ title: texts.current.title, content: withoutPlaceholders(texts.current.content) }),
      store: (draft, base) => latest.current.onSaveDraft(id, draft, base),
      busy: () => uploads.running(),
      adoptStored(fields, overrode) {
        adopt(fields)
        showNotice(overrode ? STORED_CHANGE_WON : STORED_CHANGE_MERGED)
      },
    }),
  )

  function changeContent(next: string) {
    showContent(next)
    saver.changed()
    latest.current.onLiveContent?.(id, next)
  }
  const changeTitle = (next: string) => {
    texts.current.title = next
    setTitle(next)
    saver.changed()
  }
  const changeEntries = (next: KeyedEntry[]) => {
    showEntries(next)
    const patch = checklistPatch(unkeyed(next), completed.current)
    changeContent(patch.content)
    // Whether the card is done follows its entries at once, outside the debounce.
    if (patch.completed !== undefined) {
      completed.current = patch.completed
      void latest.current.onPatchItem(id, { completed: patch.completed })
    }
  }
  const changeAddText = (next: string) => {
    texts.current.addText = next
    setAddText(next)
  }
  const addEntry = () => {
    const next = addEntryOnTop(texts.current.entries, texts.current.addText, keyCounter.current)
    if (!next) return
    changeAddText('')
    changeEntries(next)
  }

  const isBlankFresh = () => {
    const { title, content, addText } = texts.current
    return Boolean(latest.current.isFresh) && !title.trim() && !content.trim() && !addText.trim()
  }
  const discard = () => {
    saver.drop()
    ended.current = 'discarded'
    latest.current.onClose(id, true)
  }

  const flush = async () => {
    await uploads.settled()
    return saver.saveNow()
  }

  const closing = useRef(false)
  const close = async () => {
    if (closing.current || ended.current) return
    closing.current = true
    try {
      if (isBlankFresh()) return discard()
      if (isTodo) addEntry()
      if (!(await flush())) {
        showError(CLOSE_SAVE_FAILED, null)
        return
      }
      ended.current = 'closed'
      latest.current.onClose(id, false)
    } finally {
      closing.current = false
    }
  }
  const closeRef = useRef(close)
  closeRef.current = close
  const flushRef = useRef(flush)
  flushRef.current = flush

  useEffect(() => {
    const { registerClose, registerCommit } = latest.current
    registerClose?.(id, () => void closeRef.current())
    registerCommit?.(id, () => flushRef.current())
    titleField.current?.focus()
    // Kept until the editor goes, so that a page closed first leaves the next start a blank card to discard.
    if (latest.current.isFresh) rememberFreshCard(item)
    return () => {
      const { unregisterClose, unregisterCommit } = latest.current
      unregisterClose?.(id)
      unregisterCommit?.(id)
      forgetFreshCard(id)
      if (ended.current === 'discarded') return
      // Leaving the folder with a blank new card open discards it, as closing does.
      if (!ended.current && isBlankFresh()) return discard()
      void flushRef.current().then(() => {
        void api.queueItemReindex(id)
        syncPush.current.requestPushFlush()
        shareSync.current.flushShareSync(item.uid)
      })
    }
    // The editor registers once, under the card it was opened for.
  }, [])

  // The board's copy changed (sync, the chat, the vault): shown while nothing of ours is unsaved.
  useEffect(() => {
    completed.current = item.completed
    if (saver.offerStored(item)) adopt({ title: item.title, content: item.content })
  }, [item])

  useSettingsReload(
    (settings) => setLivePreview(settings.editor_live_preview !== '0'),
    () => undefined,
  )
  useLoadOnMount(
    async () => (!isTodo && item.search_card_count > 0 ? (await api.getItemSearchCards(id)).cards : []),
    setSearchCards,
    () => setSearchCards([]),
  )
  useWheelIsolation(frame)
  const drag = useFrameDrag({
    rect,
    zoom,
    enabled: !fullscreen,
    onMove: (x, y) => latest.current.onFrameMove?.(id, x, y),
    onResize: (w, h) => latest.current.onFrameResize?.(id, w, h),
    onResizeEnd: () => latest.current.onResizeEnd?.(id),
  })

  const access: EditorAccess = {
    item: () => latest.current.item,
    title: () => texts.current.title,
    body: () => texts.current.content,
    titleSource: () =>
      isTodo ? [...texts.current.entries.map((entry) => entry.text), texts.current.addText.trim()].filter((text) => text.trim()).join('\n') : texts.current.content,
    setTitle: changeTitle,
    setBody: changeContent,
    appendEntries(items, newTitle) {
      changeEntries([...texts.current.entries, ...keyEntries(items.map((text) => ({ checked: false, text })), keyCounter.current)])
      if (!texts.current.title.trim() && newTitle.trim()) changeTitle(newTitle.trim())
    },
    saveNow: () => saver.saveNow(),
    uploadImage: (file) => uploads.upload([file]),
    editor,
    layer: () => frame.current?.closest<HTMLElement>('.task-view') ?? null,
    showError: (text) => showError(text),
    showNotice: (text, ms) => showNotice(text, ms),
    clearMessages() {
      showError('')
      showNotice('')
    },
    alive: () => ended.current === null,
  }
  const actions = useEditorActions(access, () => ({
    onGenerateTodo: latest.current.onGenerateTodo,
    getLinkedMemos: latest.current.getLinkedMemos,
    createMemo: latest.current.onCreateImageMemo,
    linkMemo: latest.current.onLinkImageMemo,
    onShare: () => setSharing(true),
  }))

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || event.nativeEvent.isComposing) return
    event.stopPropagation()
    if (popover) setPopover(null)
    else if (fullscreen) latest.current.onExitFullscreen?.()
    else void close()
  }

  const onDelete = async (event: MouseEvent<HTMLButtonElement>) => {
    const box = event.currentTarget.getBoundingClientRect()
    if (!(await latest.current.onDeleteItem?.(item, { x: box.left + box.width / 2, y: box.top }))) return
    saver.drop()
    ended.current = 'discarded'
    latest.current.onClose(id)
  }

  const style = {
    left: rect.x,
    top: rect.y,
    width: rect.w,
    height: rect.h,
    transform: zoom === 1 ? undefined : `scale(${1 / zoom})`,
    transformOrigin: '0 0',
    ...(accent ? { '--board-accent': accent } : {}),
  } as CSSProperties

  return (
    <div
      ref={frame}
      className={`board-card-editor ${isTodo ? 'todo' : 'memo'}${fullscreen ? ' fullscreen' : ''}`}
      data-item-id={id}
      style={style}
      onKeyDown={onKeyDown}
      onPointerDownCapture={() => latest.current.onBringToFront?.(id)}
      onPointerDown={drag.onFramePointerDown}
      onPointerMove={drag.onPointerMove}
      onPointerUp={drag.onPointerUp}
      onPointerCancel={drag.onPointerUp}
    >
      <div className="board-editor-head">
        <input
          ref={titleField}
          className="task-detail-title"
          placeholder="제목"
          value={title}
          onChange={(event) => changeTitle(event.target.value)}
        />
        <button type="button" className="board-editor-ai-title" title="제목 자동 생성" disabled={actions.titling} onClick={actions.generateTitle}>
          {actions.titling ? <Loader2 size={15} className="spin" /> : <Sparkles size={15} />}
        </button>
        {item.uid && <SharedBadge uid={item.uid} variant="head" onClick={() => setSharing(true)} />}
        <button
          type="button"
          className={`board-editor-star${item.favorite ? ' on' : ''}`}
          title={item.favorite ? '즐겨찾기 해제' : '즐겨찾기 추가'}
          onClick={() => void latest.current.onPatchItem(id, { favorite: !item.favorite })}
        >
          <Star size={16} />
        </button>
        <EditorHeadMenu context={actions.headMenu} />
        {!fullscreen && (
          <button type="button" className="board-editor-close" title="닫기" onClick={() => void close()}>
            <X size={16} />
          </button>
        )}
      </div>
      {isTodo && (
        <label className="board-editor-due">
          <span>마감</span>
          <input
            key={item.due_date ?? ''}
            type="date"
            defaultValue={item.due_date ?? ''}
            onBlur={(event) => latest.current.onDateBlur?.(item, 'due_date', event.target.value)}
          />
        </label>
      )}
      <div className="board-editor-body">
        {isTodo ? (
          <ChecklistEditor entries={entries} onEntriesChange={changeEntries} addText={addText} onAddTextChange={changeAddText} onAdd={addEntry} />
        ) : (
          <MemoBody
            itemId={id}
            content={content}
            onContentChange={changeContent}
            editor={editor}
            onImageFiles={uploads.upload}
            livePreview={livePreview}
            searchCards={searchCards}
            popover={popover}
            onPopover={setPopover}
            frame={frame}
            size={rect}
            onManualSearch={props.onManualSearch ? (pos) => latest.current.onManualSearch?.(id, pos) : undefined}
            onContextMenu={actions.openSelectionMenu}
          />
        )}
      </div>
      {error && <div className="board-editor-upload-error">{error}</div>}
      {notice && <div className="board-editor-notice">{notice}</div>}
      <div className="board-editor-actions">
        {actions.actionButtons}
        {!isTodo && (
          <button
            ref={dictation.button}
            type="button"
            className={dictation.listening ? 'board-editor-voice recording' : 'board-editor-voice'}
            title={dictation.listening ? '음성 입력 중 — 클릭하면 일시정지' : '음성 입력 — 커서 위치에 받아쓰기'}
            // Keeps the focus, and with it the cursor, in the text.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => void dictation.press()}
          >
            <Mic size={13} />
            {dictation.listening ? (
              <span className="board-editor-voice-level" aria-hidden="true">
                <span />
                <span />
                <span />
                <span />
                <span />
              </span>
            ) : (
              '음성'
            )}
          </button>
        )}
        <button type="button" className="board-editor-delete" onClick={(event) => void onDelete(event)}>
          삭제
        </button>
      </div>
      {actions.overlays}
      {sharing && item.uid && (
        <ShareNoteModal
          noteUid={item.uid}
          title={texts.current.title.trim()}
          content={texts.current.content}
          container={frame.current?.closest('.task-view')}
          onClose={() => setSharing(false)}
          onShared={(recipients, skipped) => showNotice(sharedNotice(recipients, skipped), SHARE_NOTICE_MS)}
        />
      )}
      {resizable && !fullscreen && (
        <div className="board-editor-resize" title="드래그하여 상세보기 크기 조절" onPointerDown={drag.onHandlePointerDown} />
      )}
    </div>
  )
}
