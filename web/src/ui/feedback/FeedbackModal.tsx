import { Crosshair, MessageSquarePlus } from 'lucide-react'
import { useEffect, useRef, useState, type PointerEvent } from 'react'
import { FeedbackForm, type FeedbackFormHandle } from './FeedbackForm'
import { UiInspectorOverlay } from './UiInspectorOverlay'
import { formatUiRef } from './uiRegistry'

// How long the thank-you line stays before the dialog closes itself.
const CLOSE_AFTER_SENT_MS = 1_500

export interface FeedbackModalProps {
  onClose(): void
}

/// The request dialog. While the inspector names screen areas the dialog stays mounted but hidden,
/// so the text and its caret survive; each pick is inserted at the caret.
export function FeedbackModal({ onClose }: FeedbackModalProps) {
  const [inspecting, setInspecting] = useState(false)
  const [sent, setSent] = useState(false)
  const form = useRef<FeedbackFormHandle>(null)
  const refocus = useRef(false)
  const latestClose = useRef(onClose)
  latestClose.current = onClose

  useEffect(() => {
    // The inspector keeps Escape while it runs.
    if (inspecting) return
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return
      event.preventDefault()
      latestClose.current()
    }
    document.addEventListener('keydown', onKey)
    return () => document.removeEventListener('keydown', onKey)
  }, [inspecting])

  useEffect(() => {
    if (!sent) return
    const timer = setTimeout(() => latestClose.current(), CLOSE_AFTER_SENT_MS)
    return () => clearTimeout(timer)
  }, [sent])

  // The form can take the focus only once the dialog shows again.
  useEffect(() => {
    if (inspecting || !refocus.current) return
    refocus.current = false
    form.current?.focus()
  }, [inspecting])

  const stopInspecting = () => {
    refocus.current = true
    setInspecting(false)
  }

  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }

  return (
    <>
      <div className={inspecting ? 'task-modal-overlay feedback-hidden' : 'task-modal-overlay'} onPointerDown={pressOutside}>
        <div className="task-modal feedback-modal" role="dialog" aria-label="기능 추가·수정 요청">
          <div className="task-modal-header">
            <MessageSquarePlus size={16} />
            <h3>기능 추가·수정 요청</h3>
            {!sent && (
              <button type="button" className="task-modal-close" title="화면 영역 이름 찾기" aria-label="화면 영역 이름 찾기" onClick={() => setInspecting(true)}>
                <Crosshair size={15} />
              </button>
            )}
            <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
              ✕
            </button>
          </div>
          <FeedbackForm ref={form} autoFocus onSent={() => setSent(true)} />
        </div>
      </div>
      {inspecting && (
        <UiInspectorOverlay
          onPick={(label) => form.current?.insertText(formatUiRef(label))}
          onDone={stopInspecting}
          onCancel={stopInspecting}
        />
      )}
    </>
  )
}
