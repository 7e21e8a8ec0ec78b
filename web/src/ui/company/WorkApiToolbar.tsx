/// The toolbar of the work-API views: step back and forth through days or months, jump to the
/// current one, extra buttons, reload, and the count line once loaded.
import { ChevronLeft, ChevronRight, LoaderCircle, RefreshCw } from 'lucide-react'
import type { ReactNode } from 'react'

export interface WorkApiToolbarProps {
  label: string
  /// The label names today or this month.
  isCurrent: boolean
  previousTitle: string
  nextTitle: string
  currentLabel: string
  onStep(step: -1 | 1): void
  onCurrent(): void
  loading: boolean
  onReload(): void
  /// Shown once loaded; null before.
  count: string | null
  children?: ReactNode
}

export function WorkApiToolbar({ label, isCurrent, previousTitle, nextTitle, currentLabel, onStep, onCurrent, loading, onReload, count, children }: WorkApiToolbarProps) {
  return (
    <div className="workapi-toolbar">
      <button type="button" className="qor-room-btn" title={previousTitle} aria-label={previousTitle} onClick={() => onStep(-1)}>
        <ChevronLeft size={14} aria-hidden="true" />
      </button>
      <span className={isCurrent ? 'workapi-period current' : 'workapi-period'}>{label}</span>
      <button type="button" className="qor-room-btn" title={nextTitle} aria-label={nextTitle} onClick={() => onStep(1)}>
        <ChevronRight size={14} aria-hidden="true" />
      </button>
      <button type="button" className="qor-room-btn" onClick={onCurrent}>
        {currentLabel}
      </button>
      {children}
      <button type="button" className="qor-room-btn" disabled={loading} onClick={onReload}>
        {loading ? <LoaderCircle size={12} className="spin" aria-hidden="true" /> : <RefreshCw size={12} aria-hidden="true" />}
        새로고침
      </button>
      {count !== null && <span className="workapi-count">{count}</span>}
    </div>
  )
}
