/// The detailed explanation of one search card, over the workspace; the backdrop or Escape closes it.
import { useEffect } from 'react'
import { createPortal } from 'react-dom'
import { overlayRoot } from '../board/overlayRoot'
import { SourceLinks } from '../kit/SourceLinks'
import type { DetailState } from './useLiveSearch'

export function MeetingDetailModal({ detail, onClose }: { detail: DetailState; onClose(): void }) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.stopPropagation()
      onClose()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [onClose])

  const { card, result, loading } = detail
  return createPortal(
    <div
      className="task-modal-overlay stack-search-detail-overlay"
      onPointerDown={(event) => {
        event.stopPropagation()
        if (event.target === event.currentTarget) onClose()
      }}
    >
      <div className="task-modal meeting-detail-modal" role="dialog" aria-label="상세 검색">
        <div className="task-modal-header">
          <h3>{result?.title || card.keyword}</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        {loading ? (
          <div className="meeting-detail-loading">상세 검색 중...</div>
        ) : (
          <>
            {result?.error && <div className="meeting-search-notice">{result.error}</div>}
            {result?.summary && <div className="meeting-detail-summary">{result.summary}</div>}
            {result && <SourceLinks sources={result.sources} className="meeting-card-sources" />}
          </>
        )}
      </div>
    </div>,
    overlayRoot(),
  )
}
