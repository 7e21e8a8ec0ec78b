/// The organised note before it replaces the card: an optional title to edit and the rendered result.
import { Check, Sparkles } from 'lucide-react'
import { useState } from 'react'
import { Markdown } from '../markdown/Markdown'
import { GenerationModalFrame, PreviewActions } from './PreviewModalFrame'

export interface OrganizePreviewModalProps {
  /// The proposed title; null shows no title input.
  initialTitle: string | null
  content: string
  onApply(title: string | null): void
  onClose(): void
  container?: HTMLElement | null
}

export function OrganizePreviewModal(props: OrganizePreviewModalProps) {
  const [title, setTitle] = useState(props.initialTitle ?? '')
  return (
    <GenerationModalFrame
      icon={<Sparkles size={16} />}
      title="AI 정리 미리보기"
      onClose={props.onClose}
      container={props.container}
    >
      {props.initialTitle !== null && (
        <input className="task-input" placeholder="제목" autoFocus value={title} onChange={(event) => setTitle(event.target.value)} />
      )}
      <div className="meeting-organize-preview">
        <Markdown text={props.content} />
      </div>
      <PreviewActions>
        <button type="button" className="task-save-btn" onClick={props.onClose}>
          취소
        </button>
        <button type="button" className="task-save-btn task-organize-btn" onClick={() => props.onApply(props.initialTitle === null ? null : title)}>
          <Check size={14} /> 적용
        </button>
      </PreviewActions>
    </GenerationModalFrame>
  )
}
