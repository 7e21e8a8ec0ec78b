/// The voice-memo dialog: listens from its first showing, shows the text gathered so far and what is
/// being said, and hands every finished piece out as it arrives.
import { Mic, Pause } from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react'
import { joinTranscript } from './joinTranscript'
import { useVoiceMemo } from './useVoiceMemo'
import './voice.css'

export interface VoiceMemoModalProps {
  onAppend(piece: string): void
  onClose(): void
}

export const LISTENING_TEXT = '듣는 중…'

export function VoiceMemoModal({ onAppend, onClose }: VoiceMemoModalProps) {
  const [text, setText] = useState('')
  const latest = useRef({ onAppend, onClose })
  latest.current = { onAppend, onClose }
  const dialog = useRef<HTMLDivElement>(null)
  const body = useRef<HTMLDivElement>(null)
  const dot = useRef<HTMLSpanElement>(null)
  const voice = useVoiceMemo({
    onFinal(piece) {
      setText((current) => joinTranscript(current, piece))
      latest.current.onAppend(piece)
    },
    // The level changes ten times a second: set on the dot directly rather than rendered.
    onLevel(level, voiced) {
      dot.current?.style.setProperty('--voice-level', String(level))
      dot.current?.classList.toggle('voiced', voiced)
    },
  })

  const shown = useRef(false)
  useEffect(() => {
    if (shown.current) return
    shown.current = true
    dialog.current?.focus()
    voice.start()
  })

  useEffect(() => {
    if (body.current) body.current.scrollTop = body.current.scrollHeight
  }, [text, voice.interim])

  const close = () => {
    voice.stop()
    latest.current.onClose()
  }
  const onBackdropPress = (event: PointerEvent<HTMLDivElement>) => {
    event.stopPropagation()
    if (event.target === event.currentTarget) close()
  }
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Escape') return
    event.stopPropagation()
    event.preventDefault()
    close()
  }

  const interim = voice.interim || (voice.listening ? LISTENING_TEXT : '')
  const paused = !interim && !voice.error && !text
  return (
    <div className="task-modal-overlay voice-memo-overlay" onPointerDown={onBackdropPress}>
      <div ref={dialog} className="task-modal voice-memo-modal" role="dialog" aria-label="음성 메모" tabIndex={-1} onKeyDown={onKeyDown}>
        <div className="task-modal-header">
          <Mic size={16} />
          <h3>음성 메모</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={close}>
            ✕
          </button>
        </div>
        <div ref={body} className="voice-memo-body">
          {text && <div className="voice-memo-final">{text}</div>}
          {interim && <div className="voice-memo-interim">{interim}</div>}
          {paused && <div className="voice-memo-interim">일시정지됨 — 재개를 누르면 다시 듣습니다</div>}
        </div>
        {voice.error && <div className="voice-memo-error">{voice.error}</div>}
        <div className="task-detail-actions voice-memo-actions">
          <span className={voice.listening ? 'voice-memo-status recording' : 'voice-memo-status'}>
            <span ref={dot} className="voice-memo-dot voice-level-ring" />
            {voice.listening ? '듣는 중' : '일시정지'}
          </span>
          <button type="button" className="task-save-btn" onClick={voice.toggle}>
            {voice.listening ? (
              <>
                <Pause size={13} /> 일시정지
              </>
            ) : (
              <>
                <Mic size={13} /> 재개
              </>
            )}
          </button>
          <button type="button" className="task-save-btn voice-memo-done" onClick={close}>
            완료
          </button>
        </div>
      </div>
    </div>
  )
}
