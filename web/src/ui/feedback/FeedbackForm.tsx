import { Loader2 } from 'lucide-react'
import { useEffect, useImperativeHandle, useLayoutEffect, useRef, useState, type Ref } from 'react'
import { errorText } from '../../data/errorText'
import { sendFeedback } from './sendFeedback'

/// Characters a request may hold.
export const MAX_CHARS = 5_000

export interface FeedbackFormHandle {
  /// Replaces the selection by the text and puts the caret after it; the result is cut to MAX_CHARS.
  insertText(text: string): void
  focus(): void
}

export interface FeedbackFormProps {
  autoFocus?: boolean
  onSent?(): void
  ref?: Ref<FeedbackFormHandle>
}

/// The request form: a text area, its counter and the send button; after a successful send the form
/// gives way to a thank-you line.
export function FeedbackForm({ autoFocus, onSent, ref }: FeedbackFormProps) {
  const [text, setText] = useState('')
  const [sending, setSending] = useState(false)
  const [sent, setSent] = useState(false)
  const [error, setError] = useState('')
  const area = useRef<HTMLTextAreaElement>(null)
  const pendingCaret = useRef<number | null>(null)
  // A send started twice before React re-renders is still one request.
  const busy = useRef(false)

  useImperativeHandle(ref, () => ({
    insertText(inserted: string) {
      const field = area.current
      if (!field) {
        setText((now) => (now + inserted).slice(0, MAX_CHARS))
        return
      }
      const { value, selectionStart, selectionEnd } = field
      setText((value.slice(0, selectionStart) + inserted + value.slice(selectionEnd)).slice(0, MAX_CHARS))
      pendingCaret.current = Math.min(selectionStart + inserted.length, MAX_CHARS)
    },
    focus() {
      area.current?.focus()
    },
  }))

  useLayoutEffect(() => {
    if (pendingCaret.current === null || !area.current) return
    area.current.setSelectionRange(pendingCaret.current, pendingCaret.current)
    pendingCaret.current = null
  }, [text])

  useEffect(() => {
    if (autoFocus) area.current?.focus()
  }, [autoFocus])

  async function send() {
    if (!text.trim() || busy.current || sent) return
    busy.current = true
    setError('')
    setSending(true)
    try {
      await sendFeedback(text)
      setSent(true)
      onSent?.()
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      busy.current = false
      setSending(false)
    }
  }

  if (sent) return <div className="feedback-sent">전송되었습니다. 소중한 의견 감사합니다!</div>
  return (
    <div className="feedback-body">
      <div className="feedback-hint">추가되었으면 하는 기능이나 고쳐야 할 점을 자유롭게 적어주세요.</div>
      <textarea
        ref={area}
        value={text}
        maxLength={MAX_CHARS}
        aria-label="요청 내용"
        placeholder="예: 카드에 태그를 붙일 수 있으면 좋겠어요 / 검색 결과가 이상하게 나와요"
        onChange={(event) => setText(event.target.value.slice(0, MAX_CHARS))}
      />
      <div className="feedback-count">
        {text.length}/{MAX_CHARS}
      </div>
      {error && <div className="feedback-error">{error}</div>}
      <button type="button" className="task-settings-save feedback-send" disabled={sending || !text.trim()} onClick={() => void send()}>
        {sending && <Loader2 size={14} className="spin" aria-hidden="true" />}
        보내기
      </button>
    </div>
  )
}
