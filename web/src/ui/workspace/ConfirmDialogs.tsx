import { AlertTriangle, CheckCircle2, X } from 'lucide-react'
import { useEffect, type CSSProperties, type PointerEvent } from 'react'
import type { ConfirmRequest, ConfirmStack } from './confirmStack'

const STACK_OFFSET = 24
const ANCHOR_MARGIN_X = 198
const ANCHOR_MIN_TOP = 220

/// Where an anchored dialog sits: its bottom centre at this point, kept clear of the window edges.
export function anchoredPoint(anchor: { x: number; y: number }, windowWidth: number): { left: number; top: number } {
  return {
    left: Math.min(Math.max(anchor.x, ANCHOR_MARGIN_X), windowWidth - ANCHOR_MARGIN_X),
    top: Math.max(anchor.y - 20, ANCHOR_MIN_TOP),
  }
}

function boxStyle(request: ConfirmRequest, index: number): CSSProperties {
  const offset = STACK_OFFSET * index
  if (!request.anchor) return { transform: `translate(${offset}px, ${offset}px)` }
  const point = anchoredPoint(request.anchor, window.innerWidth)
  return {
    position: 'fixed',
    left: point.left + offset,
    top: point.top + offset,
    transform: 'translate(-50%, -100%)',
  }
}

function ConfirmDialog({ request, index, onAnswer }: { request: ConfirmRequest; index: number; onAnswer: (yes: boolean) => void }) {
  const apply = request.kind === 'apply'
  const title = apply ? '적용 확인' : '삭제 확인'
  const pressOutside = (event: PointerEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onAnswer(false)
  }
  return (
    <div className={`task-modal-overlay task-confirm-overlay${request.anchor ? ' anchored' : ''}`} onPointerDown={pressOutside}>
      <div
        className={`task-modal task-confirm-modal${apply ? ' confirm-neutral' : ''}`}
        role="alertdialog"
        aria-modal="true"
        aria-label={title}
        style={boxStyle(request, index)}
      >
        <div className="task-modal-header">
          {apply ? <CheckCircle2 size={18} /> : <AlertTriangle size={18} />}
          <h3>{title}</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={() => onAnswer(false)}>
            <X size={16} />
          </button>
        </div>
        <p className="task-confirm-message">{request.message}</p>
        <div className="task-confirm-actions">
          <button type="button" className="task-confirm-btn" autoFocus onClick={() => onAnswer(false)}>
            취소
          </button>
          <button type="button" className={`task-confirm-btn${apply ? '' : ' danger'}`} onClick={() => onAnswer(true)}>
            {apply ? '적용' : '삭제'}
          </button>
        </div>
      </div>
    </div>
  )
}

/// Draws every open confirmation, each 24 px further right and down; only the top one answers, and
/// Escape answers it "no" before any other key handler sees the key.
export function ConfirmDialogs({ stack }: { stack: ConfirmStack }) {
  const { requests, answerTop } = stack
  const open = requests.length > 0
  useEffect(() => {
    if (!open) return
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      answerTop(false)
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [open, answerTop])

  return (
    <>
      {requests.map((request, index) => (
        <ConfirmDialog
          key={request.id}
          request={request}
          index={index}
          onAnswer={index === requests.length - 1 ? answerTop : () => undefined}
        />
      ))}
    </>
  )
}
