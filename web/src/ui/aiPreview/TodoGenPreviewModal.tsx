/// The generated todo list before it joins the card: an optional title and items the user can remove.
/// A text under review is shown, editable, before anything is sent to the AI service.
import { Check, ListTodo, Send, Square, X } from 'lucide-react'
import { useEffect, useState } from 'react'
import { GenerationModalFrame, LoadingRow, PreviewActions } from './PreviewModalFrame'

export interface TodoGenResult {
  title: string
  items: string[]
}

export interface TodoGenPreviewModalProps {
  result: TodoGenResult | null
  error: string | null
  showTitle: boolean
  /// The text that would be sent, awaiting the user's go-ahead; null or absent once sent.
  review?: string | null
  onSend?(text: string): void
  onApply(title: string, items: string[]): void
  onClose(): void
  container?: HTMLElement | null
}

export function TodoGenPreviewModal(props: TodoGenPreviewModalProps) {
  const { result } = props
  const review = props.review ?? null
  const [title, setTitle] = useState(result?.title ?? '')
  const [items, setItems] = useState<string[]>(result?.items ?? [])
  // Every new result starts the edit afresh.
  useEffect(() => {
    setTitle(result?.title ?? '')
    setItems(result?.items ?? [])
  }, [result])
  return (
    <GenerationModalFrame
      variant="todo-gen-modal"
      icon={<ListTodo size={16} />}
      title="할 일 생성 미리보기"
      onClose={props.onClose}
      container={props.container}
    >
      {review !== null && <ReviewStep key={review} text={review} onSend={(text) => props.onSend?.(text)} onCancel={props.onClose} />}
      {review === null && !result && !props.error && <LoadingRow text="할 일 생성 중…" />}
      {props.error && <div className="todo-gen-error">{props.error}</div>}
      {result && (
        <>
          {props.showTitle && <input className="task-input" placeholder="제목" value={title} onChange={(event) => setTitle(event.target.value)} />}
          {items.length === 0 ? (
            <div className="todo-gen-empty">남은 항목이 없습니다</div>
          ) : (
            <ul className="meeting-organize-body">
              {items.map((item, index) => (
                <li key={`${index}:${item}`} className="todo-gen-item">
                  <Square size={14} />
                  <span className="todo-gen-item-text">{item}</span>
                  <button
                    type="button"
                    className="todo-gen-item-remove"
                    title="항목 삭제"
                    aria-label="항목 삭제"
                    onClick={() => setItems((list) => list.filter((_, at) => at !== index))}
                  >
                    <X size={12} />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
      {review === null && (
        <PreviewActions>
          <button type="button" className="task-save-btn" onClick={props.onClose}>
            취소
          </button>
          <button
            type="button"
            className="task-save-btn task-organize-btn"
            disabled={!result || items.length === 0}
            onClick={() => result && props.onApply(title.trim() || result.title, items)}
          >
            <Check size={14} /> 적용
          </button>
        </PreviewActions>
      )}
    </GenerationModalFrame>
  )
}

/// The text as it would leave the machine; the user may trim it (a stray password) before sending.
function ReviewStep({ text, onSend, onCancel }: { text: string; onSend(text: string): void; onCancel(): void }) {
  const [draft, setDraft] = useState(text)
  return (
    <>
      <div className="todo-gen-review-note">아래 내용을 AI 서비스로 보내 할 일 목록을 만듭니다. 보내기 전에 확인하세요.</div>
      <textarea
        className="task-input todo-gen-source"
        aria-label="보낼 내용"
        rows={8}
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
      />
      <PreviewActions>
        <button type="button" className="task-save-btn" onClick={onCancel}>
          취소
        </button>
        <button type="button" className="task-save-btn task-organize-btn" disabled={!draft.trim()} onClick={() => onSend(draft.trim())}>
          <Send size={14} /> 보내기
        </button>
      </PreviewActions>
    </>
  )
}
