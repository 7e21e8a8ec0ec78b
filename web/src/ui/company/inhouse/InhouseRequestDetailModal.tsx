/// One request with its body, files and replies; files download through the save dialog, and a
/// reply left empty acknowledges the request.
import { LoaderCircle, Paperclip } from 'lucide-react'
import { useCallback, useEffect, useRef, useState, type PointerEvent } from 'react'
import { cardKind, KIND_LABELS, PROCESS_LABELS } from '../../../integrations/company/inhouseRequestRules'
import {
  CONFIRM_REPLY_TEXT,
  createInhouseReply,
  downloadInhouseConFile,
  fetchInhouseRequestDetail,
  type InhouseFileInfo,
  type InhouseRequest,
  type InhouseRequestDetail,
} from '../../../integrations/company/inhouseRequests'
import { BoardText } from '../BoardText'
import { displayName, sizeLabel } from './inhouseControls'
import { saveBytesToUserPath } from './saveBytesToUserPath'
import { useModalKeys } from './useModalKeys'

export interface InhouseRequestDetailModalProps {
  request: InhouseRequest
  nameOf: ReadonlyMap<string, string>
  /// Told whether a reply was posted, so the list can reload.
  onClose(replied: boolean): void
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error))

export function InhouseRequestDetailModal({ request, nameOf, onClose }: InhouseRequestDetailModalProps) {
  const [detail, setDetail] = useState<InhouseRequestDetail | null>(null)
  const [error, setError] = useState('')
  const [downloading, setDownloading] = useState<string | null>(null)
  const [reply, setReply] = useState('')
  const [posting, setPosting] = useState(false)
  const replied = useRef(false)
  const close = () => onClose(replied.current)
  const keys = useModalKeys<HTMLDivElement>(close)

  const load = useCallback(async () => {
    try {
      setDetail(await fetchInhouseRequestDetail(request.seq))
    } catch (failure) {
      setError(messageOf(failure))
    }
  }, [request.seq])

  useEffect(() => {
    void load()
  }, [load])

  const download = async (file: InhouseFileInfo) => {
    setDownloading(file.dataSeq)
    setError('')
    try {
      await saveBytesToUserPath(await downloadInhouseConFile(request.seq, file.dataSeq), file.name)
    } catch (failure) {
      setError(messageOf(failure))
    } finally {
      setDownloading(null)
    }
  }

  const postReply = async () => {
    setPosting(true)
    setError('')
    try {
      await createInhouseReply(request.seq, reply.trim() || CONFIRM_REPLY_TEXT)
      setReply('')
      replied.current = true
      await load()
    } catch (failure) {
      setError(messageOf(failure))
    } finally {
      setPosting(false)
    }
  }

  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) close()
  }
  const name = (sabun: string) => displayName(nameOf, sabun)

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div className="task-modal qor-req-modal qor-req-detail" role="dialog" aria-label="사내요청 상세" {...keys}>
        <div className="task-modal-header">
          <h3>사내요청 상세</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={close}>
            ✕
          </button>
        </div>
        <div className="qor-req-detail-title">
          {request.title || '(제목 없음)'}
          {request.emergency && <span className="qor-req-urgent">긴급</span>}
        </div>
        <dl className="qor-req-detail-rows">
          <dt>구분</dt>
          <dd>
            {KIND_LABELS[cardKind(request)]} · {PROCESS_LABELS[request.process] ?? request.process}
          </dd>
          <dt>요청</dt>
          <dd>
            {name(request.reqSabun)} → {name(request.resSabun)}
          </dd>
          <dt>등록일</dt>
          <dd>
            {request.reqDate}
            {request.hopeDate && ` · 희망완료 ${request.hopeDate}`}
          </dd>
        </dl>
        {error && <div className="qor-req-error">{error}</div>}
        {!detail && !error && (
          <div className="qor-req-loading">
            <LoaderCircle size={14} className="spin" aria-hidden="true" /> 본문을 불러오는 중…
          </div>
        )}
        {detail && (
          <>
            <BoardText text={detail.content} className="qor-req-detail-body" />
            {detail.files.length > 0 && (
              <div className="qor-req-files">
                {detail.files.map((file) => (
                  <button
                    type="button"
                    key={file.dataSeq}
                    className="qor-req-file"
                    title="클릭해서 내려받기"
                    disabled={downloading !== null}
                    onClick={() => void download(file)}
                  >
                    {downloading === file.dataSeq ? <LoaderCircle size={12} className="spin" aria-hidden="true" /> : <Paperclip size={12} aria-hidden="true" />}
                    <span>{file.name}</span>
                    <span className="qor-req-file-size">{sizeLabel(file.size)}</span>
                  </button>
                ))}
              </div>
            )}
            <div className="qor-req-replies">
              {detail.replies.map((entry, index) => (
                <div key={index} className="qor-req-reply">
                  <div className="qor-req-reply-head">
                    <b>{name(entry.sabun)}</b> <span>{entry.regDate}</span>
                  </div>
                  <BoardText text={entry.content} />
                </div>
              ))}
            </div>
          </>
        )}
        <div className="qor-req-reply-form">
          <textarea
            rows={2}
            aria-label="댓글"
            value={reply}
            disabled={posting}
            placeholder={`비워두고 등록하면 "${CONFIRM_REPLY_TEXT}"로 등록됩니다`}
            onChange={(event) => setReply(event.target.value)}
          />
          <button type="button" className="qor-room-btn qor-room-btn-primary" disabled={posting} onClick={() => void postReply()}>
            댓글 등록
          </button>
        </div>
      </div>
    </div>
  )
}
