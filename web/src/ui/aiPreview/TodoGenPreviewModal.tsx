/// The generated todo list before it joins the card: an optional title and items the user can remove.
import { Check, ListTodo, Square, X } from 'lucide-react'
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
  onApply(title: string, items: string[]): void
  onClose(): void
  container?: HTMLElement | null
}

export function TodoGenPreviewModal(props: TodoGenPreviewModalProps) {
  const { result } = props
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
      {!result && !props.error && <LoadingRow text="할 일 생성 중…" />}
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
    </GenerationModalFrame>
  )
}
