/// The AI's description of an image and the text seen in it, with a fresh analysis on request.
/// Mounted once at the root; opened through `openImageDescModal`.
import { Image } from 'lucide-react'
import { useCallback, useEffect, useRef, useState } from 'react'
import { getOrCreateAttachmentDescription } from '../../ai/imageDescription/attachmentDescriptions'
import { parseImageAnalysis, type ImageAnalysis } from '../../data/attachments/imageAnalysis'
import { LoadingRow, PreviewModalFrame } from '../aiPreview/PreviewModalFrame'
import { subscribeImageDescModal, type ImageDescRequest } from './imageDescSignal'

function Section({ label, text, empty }: { label: string; text: string; empty: string }) {
  return (
    <div className="img-desc-section">
      <div className="img-desc-label">{label}</div>
      <div className={text ? 'img-desc-body' : 'img-desc-body img-desc-empty'}>{text || empty}</div>
    </div>
  )
}

export function ImageDescModal() {
  const [target, setTarget] = useState<ImageDescRequest | null>(null)
  const [analysis, setAnalysis] = useState<ImageAnalysis | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [loading, setLoading] = useState(false)
  const sequence = useRef(0)

  const load = useCallback(async (request: ImageDescRequest, force: boolean) => {
    const mine = ++sequence.current
    setLoading(true)
    setError(null)
    try {
      const stored = await getOrCreateAttachmentDescription(request.url, request.fetchSrc, { force })
      if (mine === sequence.current) setAnalysis(parseImageAnalysis(stored))
    } catch (failure) {
      if (mine === sequence.current) setError(failure instanceof Error ? failure.message : String(failure))
    } finally {
      if (mine === sequence.current) setLoading(false)
    }
  }, [])

  useEffect(
    () =>
      subscribeImageDescModal((request) => {
        setTarget(request)
        setAnalysis(null)
        void load(request, false)
      }),
    [load],
  )

  const close = useCallback(() => {
    // A load still running no longer updates anything.
    sequence.current++
    setTarget(null)
    setLoading(false)
  }, [])

  if (!target) return null
  return (
    <PreviewModalFrame
      overlayClass="board-organize-overlay"
      dialogClass="task-modal meeting-organize-modal img-desc-modal"
      icon={<Image size={16} />}
      title="이미지 설명"
      initialFocus="dialog"
      onClose={close}
    >
      <div className="meeting-organize-body">
        {loading && <LoadingRow text="설명 생성 중… (gemma4 분석)" />}
        {error && <div className="todo-gen-error">{error}</div>}
        {analysis && !loading && (
          <>
            <Section label="이미지 설명" text={analysis.description} empty="설명이 없습니다" />
            <Section label="이미지 텍스트" text={analysis.text} empty="이미지에서 글자를 찾지 못했습니다" />
          </>
        )}
      </div>
      <div className="task-detail-actions meeting-organize-actions">
        <button type="button" className="task-save-btn" onClick={close}>
          닫기
        </button>
        <button type="button" className="task-save-btn task-organize-btn" title="이미지를 다시 분석합니다" disabled={loading} onClick={() => void load(target, true)}>
          다시 분석
        </button>
      </div>
    </PreviewModalFrame>
  )
}
